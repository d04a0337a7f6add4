/*
 * Runs the About window: a skin list refilled from the folders at each activation, and a matcher
 * for typed keys. The list and ImageList1 are filled side by side, and the item delegate hands
 * each row back to the form, which draws the picture of the same index; the two must stay in the
 * same order. Keys come in through the list's event filter or the form's own handler and meet in
 * one place, where Escape hides the window and other characters advance the hidden code. Closing
 * only hides the window, so its state lasts until the next showing.
 */
#include "about/About.h"

#include "BuildSettings.h"
#include "platform/AnsiText.h"
#include "platform/DisplayScale.h"
#include "platform/TypedKeys.h"
#include "platform/UrlLink.h"
#include "skins/SkinList.h"
#include "ui_About.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace {

constexpr char HiddenCode[] = "quiblomark";
// Leaves out the terminating zero: the array holds 11 bytes, the code 10 letters.
constexpr int HiddenCodeLength = sizeof HiddenCode - 1;

// Hands the drawing of each item to the form, on the background the list's
// style prepares (highlighted for the selected item).
class TSkinItemDelegate : public QStyledItemDelegate {
public:
    explicit TSkinItemDelegate(TForm2& form) : QStyledItemDelegate(&form), FForm(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // With text and icon emptied, the style draws only the background; otherwise the name
        // would appear a second time under the form's own drawing.
        background.text.clear();
        background.icon = QIcon();
        const QWidget* list = option.widget;
        list->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, list);
        FForm.SkinListDrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), TForm2::ItemHeight};
    }

private:
    TForm2& FForm;
};

}

TForm2::TForm2(const TServices& services, const TGameFolders& folders, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      FFolders(folders), FUi(std::make_unique<Ui::TForm2>())
{
    FUi->setupUi(this);
    Image1 = FUi->Image1;
    ShowSharpPicture(Image1, QStringLiteral(":/icons/blokkari-32.png"));
    ProUrlLabel1 = FUi->ProUrlLabel1;
    ProUrlLabel2 = FUi->ProUrlLabel2;
    Label6 = FUi->Label6;
    ProUrlLabel3 = FUi->ProUrlLabel3;
    SkinList = FUi->SkinList;
    EmptyImage = FUi->EmptyImage;
    ShowSharpPicture(EmptyImage, QStringLiteral(":/pictures/about-empty-icon.png"));
    SpeedButton1 = FUi->SpeedButton1;
    SpeedButton1->setIcon(ResourceIcon(QStringLiteral(":/pictures/about-close.png")));

    for (UrlLink* link : {ProUrlLabel1, ProUrlLabel2, ProUrlLabel3})
        link->SetServices(services);
    ProUrlLabel1->SetUrl(BuildSettings::AuthorUrl);
    ProUrlLabel2->SetUrl(BuildSettings::AuthorUrl);
    ProUrlLabel3->SetUrl(BuildSettings::HomepageUrl);
    ProUrlLabel3->setText(FromAnsi(BuildSettings::HomepageCaption));
    // The list does not own its delegate; the delegate's constructor makes the form its parent,
    // which deletes it.
    SkinList->setItemDelegate(new TSkinItemDelegate(*this));
    SkinList->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm2::CloseClick);

    setFixedSize(345, 317);
    // Needs the final size set just above: rect().center() is (172, 158) for 345 by 317, so a
    // screen centre of (959, 539) puts the top left corner at (787, 381).
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm2::~TForm2() = default;

void TForm2::FormActivate()
{
    // Rows and pictures both start again from 0, so an index means the same skin in each.
    SkinList->clear();
    ImageList1 = ImageList(IconWidth, IconHeight);
    for (const TListedSkin& skin : ListSkins(FFolders, IconWidth, IconHeight))
        AddSkin(skin);
}

void TForm2::AddSkin(const TListedSkin& skin)
{
    // The item keeps the folder's own bytes; its text is only what is shown.
    auto* item = new QListWidgetItem(FromDiskName(skin.Folder), SkinList);
    item->setData(Qt::UserRole, QByteArray::fromStdString(skin.Folder));
    // Constructing the item with the list as parent has already appended it, so the last row is
    // this skin.
    if (skin.Folder == FCurrentSkin)
        SkinList->setCurrentRow(SkinList->count() - 1);
    // The empty icon at the list's size: its 1x form, whatever the screen's scale.
    ImageList1.AddMasked(
        skin.Icon ? *skin.Icon : Bitmap(EmptyImage->pixmap().toImage().scaled(IconWidth, IconHeight)), clWhite);
}

void TForm2::SkinListDrawItem(QPainter& painter, int index, const QRect& rect, bool selected)
{
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The name starts 34 pixels in: the 32 of the icon and a gap of 2.
    painter.drawText(rect.adjusted(34, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     SkinList->item(index)->text());
    // AddSkin adds the row before its picture, so a row without one yet gets its name alone.
    if (index < ImageList1.Count())
        painter.drawImage(rect.topLeft(), ImageList1.Masked(index));
    painter.restore();
}

void TForm2::FormKeyPress(char key)
{
    if (key == 27) {
        hide();
        return;
    }
    // FCodeCount is also the index of the letter expected next: "q", "u" make it 2, and an "x"
    // then takes it back to 0. The reset at 10 keeps the index inside the code.
    FCodeCount = key == HiddenCode[FCodeCount] ? FCodeCount + 1 : 0;
    if (FCodeCount == HiddenCodeLength) {
        FCodeCount = 0;
        emit HiddenCodeTyped();
    }
}

void TForm2::CloseClick()
{
    hide();
}

void TForm2::ShowBox()
{
    show();
    activateWindow();
}

std::optional<std::string> TForm2::SelectedSkin() const
{
    // Asks for the selection, not the current row, because DropChoice clears the first and leaves
    // the second.
    const QList<QListWidgetItem*> selected = SkinList->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.front()->data(Qt::UserRole).toByteArray().toStdString();
}

void TForm2::DropChoice()
{
    SkinList->clearSelection();
}

bool TForm2::event(QEvent* event)
{
    // Coming back from another window counts too, so skins added meanwhile appear.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

// The form sees every key before the skin list, which still gets it.
bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SkinList && event->type() == QEvent::KeyPress)
        KeyTyped(static_cast<const QKeyEvent&>(*event));
    return QWidget::eventFilter(watched, event);
}

// Keys reach the form itself only while the list has no focus; otherwise the
// filter has already seen them.
void TForm2::keyPressEvent(QKeyEvent* event)
{
    if (!SkinList->hasFocus())
        KeyTyped(*event);
    QWidget::keyPressEvent(event);
}

void TForm2::KeyTyped(const QKeyEvent& event)
{
    for (const char key : TypedCharacters(event))
        FormKeyPress(key);
}
