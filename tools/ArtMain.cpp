/*
 * Runs the registered renderers, one after the other, on the source root given as the only
 * argument. Static ArtRegistration objects fill the list before main starts.
 */
#include "Art.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<const char*, ArtRenderer>>& Renderers()
{
    // Created at first use, so it exists whichever file's static registration runs first.
    static std::vector<std::pair<const char*, ArtRenderer>> renderers;
    return renderers;
}
}

ArtRegistration::ArtRegistration(const char* name, ArtRenderer renderer)
{
    Renderers().emplace_back(name, renderer);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: blokkari_art SOURCE_ROOT\n");
        return 2;
    }
    // Must precede the application object, which picks its platform when constructed. The final 0
    // keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    for (const auto& [name, render] : Renderers()) {
        std::printf("rendering %s\n", name);
        render(argv[1]);
    }
    return 0;
}
