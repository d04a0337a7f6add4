// The floors the game's start-up is measured against: a bare frameless Qt
// window of the given size, painted in one colour, in a program that opens
// SDL2 audio as the game does; with a text, the window shows it in one line
// (a QLabel), so that the fonts are read as for the game's first caption.
//
//     blokkari_bare_window <width> <height> [text]

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <SDL.h>
#include <cstdlib>

namespace {

class TBareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(16, 32, 64)); }
};

void OpenAudio()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
}

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    OpenAudio();
    TBareWindow window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.resize(argc > 2 ? std::atoi(argv[1]) : 640, argc > 2 ? std::atoi(argv[2]) : 480);
    if (argc > 3) {
        auto* line = new QLabel(QString::fromLocal8Bit(argv[3]), &window);
        line->move(8, 8);
    }
    window.show();
    return QApplication::exec();
}
