#pragma once
// Every key the game keeps in the preference store, with the default each reader assumes while
// the key is absent. No key string is spelled anywhere else in the game's code. All hold
// integers; flags are 0/1 and each reader states its own test at the call site.
//
// The economy's keys (coins, best stars, unlocks, ownership, milestones, counted videos) are
// read and written only through progress/Wallet.h, which keeps their defaults.

#include <array>
#include <cstdint>
#include <string>

namespace ondrivel::prefkeys {

// Progress and economy.
inline constexpr const char* Coins = "Coins";
inline constexpr const char* LevelUnlocked = "Level_Unlocked";
// "LevelStars" followed by N: the most stars won on level N (1..3), written by a win only when
// it beats the stored count.
inline std::string level_stars(int level) {
    return "LevelStars" + std::to_string(level);
}
inline constexpr const char* CurrentLevel = "CurrentLevel";
inline constexpr std::int32_t CurrentLevelDefault = 0;
inline constexpr const char* PlayerNo = "Player No";
inline constexpr std::int32_t PlayerNoMenuDefault = 0;      // read by the menu scene
inline constexpr std::int32_t PlayerNoGameplayDefault = 1;  // read by the gameplay scene
// "buyCar" followed by N holds 1 once aeroplane N-1 is owned (aeroplane 0 has no key).
inline std::string buy_car(int aeroplane) {
    return "buyCar" + std::to_string(aeroplane + 1);
}
// Milestone flag k (1..9) of the garage's milestone unlocks; tested non-zero.
inline constexpr std::array<const char*, 9> Milestones = {"ONE", "two",   "three", "four", "five",
                                                          "six", "seven", "eight", "nine"};
inline constexpr const char* TotalWatchedVideos = "TotoalWatchedVideos";
inline constexpr const char* VideoUnlock = "video_unlock";
inline constexpr std::int32_t VideoUnlockDefault = 0;

// Reward options of the next rewarded video.
inline constexpr const char* AdForCar = "AdForCar";
inline constexpr const char* AdForCoins = "AdForCoins";
inline constexpr std::int32_t RewardOptionDefault = 0;

// Settings and consent.
inline constexpr const char* Sound = "Sound";
inline constexpr std::int32_t SoundDefault = 1;
inline constexpr const char* Npa = "npa";
inline constexpr std::int32_t NpaDefault = 1;
inline constexpr const char* PolicyCheck = "PolicyCheck";
inline constexpr std::int32_t PolicyCheckDefault = 0;
inline constexpr const char* YesPrivacy = "yesprivacy";
inline constexpr std::int32_t YesPrivacyDefault = 0;

// Prompts and scene markers.
inline constexpr const char* Review = "review";
inline constexpr std::int32_t ReviewDefault = 0;
inline constexpr const char* FuelTank = "FuelTank";  // the in-game rating pop-up's counter
inline constexpr std::int32_t FuelTankDefault = 0;
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr std::int32_t MainMenuDefault = 0;
inline constexpr const char* ControlsHelpSeen = "ControlsHelpSeen";  // 1 once the help was closed
inline constexpr std::int32_t ControlsHelpSeenDefault = 0;

// Cross-promotion: rotation position of main screen k+1.
inline std::string ias_ad_slot(int screen_index) {
    return "IAS_ADSlot_" + std::to_string(screen_index);
}
inline constexpr std::int32_t IasAdSlotDefault = 0;

// Kept by the mini-map package in the same store, as a float.
inline constexpr const char* MinimapCameraHeight = "MinimapCameraHeight";
inline constexpr float MinimapCameraHeightDefault = 500.0f;

}  // namespace ondrivel::prefkeys
