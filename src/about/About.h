#pragma once

#include "platform/GameFolders.h"
#include "platform/ImageList.h"
#include "skins/SkinList.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TForm2;
}
class QLabel;
class QListWidget;
class QPainter;
class QToolButton;
class UrlLink;
struct TServices;

// The About box: what the game is, who made it, and the skin chooser. Typing
// the hidden code while it is active opens the mini-game.
class TForm2 : public QWidget, public ISkinChoice {
    Q_OBJECT

public:
    static constexpr int IconWidth = 32;
    static constexpr int IconHeight = 16;
    static constexpr int ItemHeight = 18;

    // The skin list shows the skins of the folders.
    TForm2(const TServices& services, const TGameFolders& folders, QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Image1;
    UrlLink* ProUrlLabel1;
    UrlLink* ProUrlLabel2;
    QLabel* Label6;
    UrlLink* ProUrlLabel3;
    QListWidget* SkinList;
    ImageList ImageList1{IconWidth, IconHeight};
    QLabel* EmptyImage;
    QToolButton* SpeedButton1;
    // The folder of the skin in use, as the main window last handed it over.
    std::string FCurrentSkin;

    void FormActivate();
    void SkinListDrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void FormKeyPress(char key);
    void CloseClick();

    // Makes the box visible and focuses it.
    void ShowBox();
    std::optional<std::string> SelectedSkin() const override;
    void DropChoice() override;

signals:
    void HiddenCodeTyped();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddSkin(const TListedSkin& skin);
    void KeyTyped(const QKeyEvent& event);

    const TGameFolders FFolders;
    std::unique_ptr<Ui::TForm2> FUi;
    // Letters of the hidden code matched so far; hiding the box keeps them.
    int FCodeCount = 0;
};
