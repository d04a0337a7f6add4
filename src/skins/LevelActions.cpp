#include "mainwindow/newMain.h"

#include "rules/CommaText.h"
#include "rules/SkinValues.h"

void TForm4::ApplyLevelActions(std::int32_t level)
{
    bool levelHasActions = false;
    for (const TLevelAction& action : FLevelActions) {
        if (action.AtLevel != level)
            continue;
        levelHasActions = true;
        if (action.Kind == lkMove)
            MoveImage(action.Argument);
        else if (action.Kind == lkReplace)
            ReplaceImage(action.Argument);
    }
    if (levelHasActions)
        FormPaint();
}

void TForm4::MoveImage(const std::string& argument)
{
    const CommaText items(argument);
    const std::string name = items.Item(0) + ".bmp";
    for (const auto& picture : FExtraImages)
        if (picture && picture->Name == name) {
            const std::int32_t left = items.Integer(1);
            const std::int32_t top = items.Integer(2);
            picture->Rect = PlacedRect(left, top, picture->Images->Width(), picture->Images->Height());
        }
}

void TForm4::ReplaceImage(const std::string& argument)
{
    const CommaText items(argument);
    const std::string name = items.Item(0) + ".bmp";
    for (const auto& picture : FExtraImages)
        if (picture && picture->Name == name) {
            LoadSkinImage(*picture, FSkinFolder + "\\" + items.Item(1) + ".bmp", picture->Rect.Left,
                          picture->Rect.Top, picture->Transparent, FBaseSkinFolder);
            picture->Name = name;
        }
}
