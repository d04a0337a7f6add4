/*
 * Replays a level's recorded actions on the skin's extra pictures: one pass over the list hands
 * each argument to the move or the replace routine, which splits it at commas and changes the
 * pictures whose name matches.
 */
#include "skins/LevelActions.h"

#include "rules/CommaText.h"
#include "rules/SkinValues.h"
#include "skins/SkinFiles.h"

bool ApplyLevelActions(TSkinState& skin, std::int32_t level)
{
    bool levelHasActions = false;
    for (const TLevelAction& action : skin.FLevelActions) {
        if (action.AtLevel != level)
            continue;
        // Set before the kind is looked at, so an action that is neither a move nor a replace
        // still counts.
        levelHasActions = true;
        if (action.Kind == lkMove)
            MoveImage(skin, action.Argument);
        else if (action.Kind == lkReplace)
            ReplaceImage(skin, action.Argument);
    }
    return levelHasActions;
}

void MoveImage(TSkinState& skin, const std::string& argument)
{
    const CommaText items(argument);
    const std::string name = items.Item(0) + ".bmp";
    for (const auto& picture : skin.FExtraImages)
        if (picture && picture->Name == name) {
            const std::int32_t left = items.Integer(1);
            const std::int32_t top = items.Integer(2);
            picture->Rect = PlacedRect(left, top, picture->Images->Width(), picture->Images->Height());
        }
}

void ReplaceImage(TSkinState& skin, const std::string& argument)
{
    const CommaText items(argument);
    const std::string name = items.Item(0) + ".bmp";
    for (const auto& picture : skin.FExtraImages)
        if (picture && picture->Name == name) {
            LoadSkinImage(*picture, *skin.FSource, items.Item(1) + ".bmp", picture->Rect.Left, picture->Rect.Top,
                          picture->Transparent);
            // The load has just renamed the picture after the new file; the old name goes back so
            // that later actions still find it.
            picture->Name = name;
        }
}
