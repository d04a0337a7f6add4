#include "about/About.h"
#include "highscores/HiScore.h"
#include "mainwindow/Mess.h"
#include "mainwindow/newMain.h"
#include "minigame/HiddenForm.h"
#include "platform/Application.h"
#include "platform/GameFolders.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <xcb/xcb.h>

// The captions the window system gets: the program's windows shown on X11 as
// the program makes them, and the name the X server holds for each, one line
// "<window>=<name>" each, the message box last. Run in a folder that holds a
// "default" skin: blokkari_window_titles
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The window's _NET_WM_NAME, the UTF-8 name a window manager shows.
QByteArray WindowSystemName(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return "(not on X11)";
    xcb_connection_t* connection = x11->connection();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), Atom(connection, "_NET_WM_NAME"),
                         Atom(connection, "UTF8_STRING"), 0, 256);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return "(no name)";
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

void ShowAndTell(const char* name, QWidget& window)
{
    window.show();
    std::printf("%s=%s\n", name, WindowSystemName(window).constData());
}

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Application::SetTitle("Blokkari");
    const TServices& services = SystemServices();
    const TGameFolders folders = PortableFolders(std::filesystem::current_path());
    // Made as the program makes them: the secondary windows above the main one.
    TForm4 main(services, folders);
    TForm2 about(services, folders, &main);
    TForm3 highScores(services, folders.GameFolder, {}, &main);
    TNote note(&main);
    THiddenForm hidden(services, &main);
    ShowAndTell("TForm4", main);
    ShowAndTell("TForm2", about);
    ShowAndTell("TForm3", highScores);
    ShowAndTell("TNote", note);
    ShowAndTell("THiddenForm", hidden);
    // Told once the modal box is up, then closed, which ends its wait.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ShowAndTell("message box", *box);
            box->reject();
        }
    });
    services.ShowMessage("A message");
    std::fflush(stdout);
    return 0;
}
