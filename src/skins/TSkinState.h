#pragma once

#include "platform/Bitmap.h"
#include "platform/ImageList.h"
#include "platform/WavePlayer.h"
#include "rules/TLevelAction.h"
#include "skins/SkinSource.h"
#include "skins/TSkinButton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Everything of the main window that a skin sets. A load builds a whole new
// one apart, and the window takes it over only when the load has succeeded.
struct TSkinState {
    static constexpr int MaxExtraImages = 30;

    std::string FBaseSkinFolder;
    std::string FSkinFolder;
    // The skin's files, for the level actions and the notes that read them later.
    std::unique_ptr<TSkinSource> FSource;
    std::unique_ptr<Bitmap> FBackground;
    std::array<std::unique_ptr<TSkinButton>, MaxExtraImages> FExtraImages;
    std::int32_t FExtraImageCount = 0;
    std::unique_ptr<ImageList> FBrickImages;
    std::unique_ptr<ImageList> FDigitImages;
    std::int32_t FColourCount = 0;
    std::unique_ptr<WaveSound> FRemoveSound;
    std::unique_ptr<WaveSound> FNewGameSound;
    std::unique_ptr<WaveSound> FGameOverSound;
    std::unique_ptr<WaveSound> FNextLevelSound;
    std::unique_ptr<WaveSound> FQuitSound;
    std::unique_ptr<WaveSound> FCycleSound;
    // Played once the load has succeeded, and kept while it may still play.
    std::unique_ptr<WaveSound> FStartSound;
    TSkinButton FAboutButton;
    TSkinButton FMinimizeButton;
    TSkinButton FCloseButton;
    TSkinButton FHighScoreButton;
    TSkinButton FNewGameButton;
    // One of FExtraImages: the field picture.
    TSkinButton* FGridImage = nullptr;
    std::unique_ptr<Bitmap> FGridBitmap;
    std::int32_t FBoardLeft = 0;
    std::int32_t FBoardTop = 0;
    std::vector<TLevelAction> FLevelActions;
};
