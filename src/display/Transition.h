// Starting and ending screen transitions (flip, cross-fade, rule wipe) on the screen object. The trans tag reads its
// parameters into a request, starts it here, registers the returned tween and enters the returned wait.
#pragma once

#include <memory>
#include <string>

#include "script/Status.h"

namespace velmora {

class CStage;
class ISurface;

inline constexpr const char* kRuleLoadMessage = "エクスターナルトランジション用のルール画像が読み込めません。";
inline constexpr const char* kRuleFormatMessage =
    "エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。";

struct TTransRequest {
    std::string type; // "0" flip, "1" cross-fade, "2" rule
    int time = 0;     // ms
    std::string rule; // rule image file
    int vague = 0;
    bool hasInput = false;
    std::string input; // "0": no input ends it; "2": input ends it only while skipping; else input ends it
};

struct TTransOutcome {
    enum EKind { kNothing, kFlipped, kCrossFade, kRule, kFailed };
    EKind kind = kNothing;
    std::string message; // kFailed: the error to report
    // The linear tween to register (kCrossFade: the transition layer's alpha; kRule: the rule step). Its updates
    // go to SetCrossFadeAlpha or CStage::SetRuleStep, and its end runs EndTransition.
    float from = 0;
    float to = 0;
    int time = 0;
    // The engine status to wait in (kCrossFade, kRule); kFlipped waits one frame in the own wait.
    int waitStatus = kStatusOwnWait;
};

// The wait of a cross-fade or rule transition by the input parameter and whether the engine skips.
int TransitionWaitStatus(const TTransRequest& request, bool skipping);

// Runs the request on the screen. A rule image that cannot be loaded or is not 8-bit gray leaves the screen as it was.
TTransOutcome StartTransition(CStage& stage, const TTransRequest& request, bool skipping);

// The rule image as a screen-sized 8-bit surface: loaded through the screen's loaders (not the cache) and tiled from
// the top-left corner when its size differs from the logical screen. True on failure with the message to report.
[[nodiscard]] bool LoadRuleSurface(CStage& stage, const std::string& file, std::shared_ptr<ISurface>& outRule,
                                   std::string& outMessage);

void SetCrossFadeAlpha(CStage& stage, float alpha);

// The end of a transition, by its tween or by the player: the rule mask goes, the new picture becomes the shown one.
void EndTransition(CStage& stage);

} // namespace velmora
