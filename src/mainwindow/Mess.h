#pragma once

#include "platform/Bitmap.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace Ui {
class TNote;
}
class QLabel;

// The picture note shown at a level's end and at game over: borderless, above
// the game's windows, modeless; a click hides it.
class TNote : public QWidget {
    Q_OBJECT

public:
    explicit TNote(QWidget* parent = nullptr);
    ~TNote() override;

    QLabel* Image1;

    // Decodes a bitmap file's bytes and takes its size; raises the library's
    // exception when they are no bitmap.
    void LoadPicture(const std::vector<char>& bytes);
    // Takes the picture and its size.
    void SetPicture(const Bitmap& picture);
    // Makes the note visible: centred on the screen when it appears, left in
    // place when it is still showing.
    void ShowNote();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FormClick();

    std::unique_ptr<Ui::TNote> FUi;
};
