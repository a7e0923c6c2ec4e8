// scetween: builds the text tween lists of the current message layer and of the backlog.
#include <cstdlib>

#include "display/Easing.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

namespace {

// Maps a param name to the tween target and to whether the tween applies to the entire text or to
// each unit.
struct CTweenParam {
    const char* name;
    int target;
    bool entire;
};

// Each entire name uses the same target as its plain name, differing only in the entire flag.
constexpr CTweenParam kParams[] = {
    {"left", CTextLayer::kTweenLeft, false},          {"top", CTextLayer::kTweenTop, false},
    {"alpha", CTextLayer::kTweenAlpha, false},        {"xscale", CTextLayer::kTweenXScale, false},
    {"yscale", CTextLayer::kTweenYScale, false},      {"rotate", CTextLayer::kTweenRotate, false},
    {"entireleft", CTextLayer::kTweenLeft, true},     {"entiretop", CTextLayer::kTweenTop, true},
    {"entirealpha", CTextLayer::kTweenAlpha, true},   {"entirexscale", CTextLayer::kTweenXScale, true},
    {"entireyscale", CTextLayer::kTweenYScale, true}, {"entirerotate", CTextLayer::kTweenRotate, true},
};

// "none" and the 30 named curves are 0 … 30; an unknown name is stored as 31.
int EaseIndex(const std::string& name) {
    // "none" must be checked first, because any name for which EaseNumber returns kEaseLinear is
    // then mapped to kEaseCount.
    if (name == "none")
        return kEaseLinear;
    const int number = EaseNumber(name);
    return number == kEaseLinear ? kEaseCount : number;
}

CTextLayer::CTweenInfo MakeRecord(const CScriptBlock& block, const std::string& type) {
    CTextLayer::CTweenInfo info;
    const std::string& param = ParamText(block, "param");
    // The names are distinct, so at most one entry matches. An unknown param leaves target and
    // entire as CTweenInfo initialises them.
    for (const CTweenParam& known : kParams) {
        if (param == known.name) {
            info.target = known.target;
            info.entire = known.entire;
        }
    }
    info.easing = EaseIndex(ParamText(block, "ease"));
    // strtof with no end pointer gives 0 for text that does not start with a number.
    info.difference = std::strtof(ParamText(block, "diff").c_str(), nullptr);
    // Alpha differences are scaled by 255 and scales by 100: diff=-255 on alpha gives -1.0, and
    // diff=50 on xscale gives 0.5.
    if (info.target == CTextLayer::kTweenAlpha)
        info.difference /= 255.0f;
    else if (info.target == CTextLayer::kTweenXScale || info.target == CTextLayer::kTweenYScale)
        info.difference /= 100.0f;
    info.delay = ParamInt(block, "delay");
    // time wins when both time and msec are given.
    info.time = ParamInt(block, block.HasParam("time") ? "time" : "msec");
    info.randomDelay = ParamFlag(block, "randomdelay");
    // Every type other than the four incoming ones counts as outgoing.
    info.outgoing = !(type == "in" || type == "show" || type == "backlog_down_in" || type == "backlog_up_in");
    return info;
}

} // namespace

void RegisterMessageTweenTag(CMessageLayers& messages) {
    CMessageLayers* m = &messages;
    messages.Context().tags.Add("scetween",
                                {"mode", "type", "param", "ease", "diff", "delay", "time", "msec", "randomdelay"},
                                [m](const CScriptBlock& block, bool) {
                                    const std::string& mode = ParamText(block, "mode");
                                    const std::string& type = ParamText(block, "type");
                                    // A type with no list gives null, and the tag then does
                                    // nothing.
                                    CTextLayer::CTweenList* list = m->TweenList(type);
                                    if (!list)
                                        return;
                                    // init empties the list so that the following add tags build
                                    // it afresh. Other modes are ignored.
                                    if (mode == "init")
                                        list->clear();
                                    else if (mode == "add")
                                        list->push_back(MakeRecord(block, type));
                                });
}

} // namespace velmora
