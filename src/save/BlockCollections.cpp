// The block collections and their copies in the game record.
#include "save/BlockCollections.h"

#include "save/GameRecord.h"

namespace velmora {

void CBlockCollections::Clear() {
    *this = CBlockCollections();
}

void CBlockCollections::CopyTo(CGameRecord& record) const {
    record.textReplay = textReplay;
    record.firstReplayed = firstReplayed;
    record.textTweens = textTweens;
    record.secondReplayed = secondReplayed;
    record.layout = layout;
    record.layerBlocks.clear();
    for (auto& [path, blocks] : layers.InReplayOrder())
        record.layerBlocks[path] = std::move(blocks);
    record.runningTweens = tweens;
    record.effects = effects;
    record.bgmPlaying = bgmPlaying;
    record.bgm = bgm;
}

void CBlockCollections::TakeFrom(CGameRecord& record) {
    textReplay = std::move(record.textReplay);
    firstReplayed = std::move(record.firstReplayed);
    textTweens = std::move(record.textTweens);
    secondReplayed = std::move(record.secondReplayed);
    layout = std::move(record.layout);
    // The file keeps the lists by layer id, which puts a parent before the layers below it.
    layers.Clear();
    for (const auto& [path, blocks] : record.layerBlocks)
        for (const CScriptBlock& block : blocks)
            layers.Append(path, block);
    tweens = std::move(record.runningTweens);
    effects = std::move(record.effects);
    bgmPlaying = record.bgmPlaying;
    bgm = std::move(record.bgm);
}

} // namespace velmora
