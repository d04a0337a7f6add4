#include "about/About.h"
#include "highscores/HiScore.h"
#include "minigame/HiddenForm.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TFormCase {
    const char* Name;
    std::function<std::unique_ptr<QWidget>(const TServices&)> Make;
    int Captions; // labels and buttons with a caption
};

// The width a caption needs: its longest line, plus a tool button's margins.
int CaptionWidth(const QWidget& control, const QString& caption)
{
    int width = 0;
    for (const QString& line : caption.split(QLatin1Char('\n')))
        width = std::max(width, control.fontMetrics().horizontalAdvance(line.trimmed()));
    return qobject_cast<const QToolButton*>(&control) != nullptr ? width + 4 : width;
}

// The height a word-wrapped caption needs at the control's width.
int WrappedHeight(const QWidget& control, const QString& caption)
{
    return control.fontMetrics().boundingRect(QRect(0, 0, control.width(), 10000), Qt::TextWordWrap, caption).height();
}

class FormCaptions : public testing::TestWithParam<TFormCase> {
protected:
    TempCurrentFolder Folder;
    TTestServices Services;
};

// Each form is laid out for its face's widths: the substitute must keep them.
// The main window's and the note's labels have no caption of their own.
TEST_P(FormCaptions, EveryLabelAndButtonCaptionFitsItsControlInTheSubstitutedFace)
{
    const std::unique_ptr<QWidget> form = GetParam().Make(Services);
    int captions = 0;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const QString caption = label != nullptr ? label->text() : button != nullptr ? button->text() : QString();
        if (caption.trimmed().isEmpty())
            continue;
        ++captions;
        const std::string name = control->objectName().toStdString() + " \"" + caption.toStdString() + "\"";
        if (label != nullptr && label->wordWrap())
            EXPECT_LE(WrappedHeight(*control, caption), control->height()) << name;
        else
            EXPECT_LE(CaptionWidth(*control, caption), control->width()) << name;
    }
    EXPECT_EQ(captions, GetParam().Captions);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormCaptions,
    testing::Values(
        TFormCase{"About", [](const TServices& services) { return std::make_unique<TForm2>(services, TGameFolders{}); }, 9},
        TFormCase{"HiScore",
                  [](const TServices& services) {
                      return std::make_unique<TForm3>(services, std::filesystem::current_path(),
                                                      std::vector<std::string>{});
                  },
                  11},
        TFormCase{"HiddenForm", [](const TServices& services) { return std::make_unique<THiddenForm>(services); }, 2}),
    [](const testing::TestParamInfo<TFormCase>& info) { return std::string(info.param.Name); });

}
