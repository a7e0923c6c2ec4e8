// The script messages of the layer, tween and animation tags (texts are fixed: scripts and tools match them).
#pragma once

namespace velmora::layermsg {

// Reported by lyedit, lysave and lyprop when the id finds no layer; lyprop also reports it for a
// "~name" that finds no message layer.
inline constexpr const char* kLayerNotFound = "指定されたレイヤーが見つかりません。";
inline constexpr const char* kBadTweenProgress = "トゥイーンの途中経過が読めないため、最初から動かします。";
// Also reported when lysave cannot encode or write the PNG, and when the blend overlay of lyedit
// or an intermediate_render_mask cannot be loaded.
inline constexpr const char* kFileNotFound = "指定されたファイルは見つからないか、非対応形式です。";
inline constexpr const char* kNoSurface = "このレイヤーにはサーフェイスがありません。";
// lyedit also returns this when copying a plain image's surface fails.
inline constexpr const char* kNoPixels = "このレイヤーはピクセル操作できません。";
// Returned by lyedit's blend mode when the overlay image's pixels cannot be read in memory.
inline constexpr const char* kEconomized =
    "この画像は別のレイヤーに economize=\"1\" で読み込まれているため、使用できません。";
inline constexpr const char* kAnimationNoPixels =
    "このアニメーションレイヤーにはピクセル操作できないフレームがあります。";
inline constexpr const char* kAnimationNoSurface =
    "このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。";
inline constexpr const char* kAnimationNotFound = "指定されたアニメーションが見つかりません。";
inline constexpr const char* kBadMode = "modeパラメータが不正です。";
inline constexpr const char* kParentNotContainer =
    "指定されたレイヤーの親は子レイヤーを持てないレイヤー（画像、テキスト、アニメーション、動画）です。";
inline constexpr const char* kSurfaceMemoryExhausted =
    "画像用メモリの上限（system.ini の SURFACE_MEMORY）を超えるため、画像を用意できません。";
inline constexpr const char* kLayerPathTooDeep = "レイヤーの階層が深すぎます（64階層まで）。";

} // namespace velmora::layermsg
