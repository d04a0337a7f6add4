/*
 * Shows a picture in a borderless window that takes the picture's size and hides on a click. Set
 * the picture before ShowNote, which centres by the current size.
 */
#include "mainwindow/Mess.h"

#include "ui_Mess.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

TNote::TNote(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      FUi(std::make_unique<Ui::TNote>())
{
    FUi->setupUi(this);
    Image1 = FUi->Image1;
    // Clicks on the picture reach the note itself.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(245, 135);
}

TNote::~TNote() = default;

void TNote::LoadPicture(const std::vector<char>& bytes)
{
    SetPicture(Bitmap::FromBytes(bytes));
}

void TNote::SetPicture(const Bitmap& picture)
{
    Image1->setPixmap(QPixmap::fromImage(picture.Image()));
    setFixedSize(picture.Width(), picture.Height());
}

void TNote::ShowNote()
{
    // Half the size is taken off the screen's centre: a note of 245 by 135 starts 122 left of it
    // and 67 above.
    if (!isVisible())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
}

void TNote::mousePressEvent(QMouseEvent*)
{
    FormClick();
}

void TNote::FormClick()
{
    hide();
}
