// Rebuilding a loaded game: the record is read and checked whole before the engine is touched, then the engine is
// reset and the kept blocks are run again in a fixed order.
#include "save/SaveData.h"

#include "file/Serializer.h"
#include "save/GameRecord.h"
#include "save/SaveMessages.h"
#include "save/SelfRepair.h"

namespace velmora {

namespace {

bool IsEmptyBlock(const CScriptBlock& block) {
    return block.Name().empty();
}

} // namespace

bool CSaveData::RestoreGame(CSerializer& reader, CSaveError& outError) {
    CGameRecord record;
    if (ReadGameRecord(reader, record, outError))
        return true;
    m_engine.ResetForLoad();
    if (!reader.SeekField(kKeyDisplayTree))
        m_engine.ReadDisplayTree(reader);
    RebuildGame(record);
    return false;
}

void CSaveData::RebuildGame(CGameRecord& record) {
    // What the later steps need, before the engine takes the record's members.
    const std::string messageLayer = record.messageLayer;
    const CGameRecord::CStrings recreate = record.recreateLayers;
    const CGameRecord::CFontStacks fontStacks = record.fontStacks;
    std::vector<std::vector<std::string>> glyphLayers;
    for (const auto& [layer, glyph] : record.glyphs) {
        std::vector<std::string> names;
        for (const std::string* name : {&glyph.info.clickLayer, &glyph.info.pageLayer})
            if (!name->empty())
                names.push_back(*name);
        if (!names.empty())
            glyphLayers.push_back(std::move(names));
    }

    // The scripts of every saved position are loaded, and positions that moved with an edit are found again.
    auto repair = [this](CCaret& caret) {
        if (const auto script = m_engine.LoadScript(caret.m_script))
            RepairPosition(caret, script->m_blocks, m_log);
    };
    for (CCaret& caret : record.callStack)
        repair(caret);
    repair(record.caret);
    // The engine sees the record whole (the message layers take their layout blocks from it) before the block
    // collections are taken out of it.
    m_engine.ApplyGame(record);
    m_blocks.TakeFrom(record);

    m_engine.EnterLoadingWait();
    for (const std::string& name : recreate)
        m_engine.EnsureMessageLayer(name, true);
    for (const auto& [name, stack] : fontStacks)
        if (!stack.empty())
            m_engine.EnsureMessageLayer(name, false);
    m_engine.SetFontStacks(fontStacks);
    // Copies: a handler that misbehaves while replaying must not change what is being walked. The kept blocks
    // act on the message layer they are kept under.
    for (const CBlockCollections::CBlockMap& kept :
         {m_blocks.firstReplayed, m_blocks.secondReplayed, m_blocks.layout}) {
        for (const auto& [name, block] : kept) {
            m_engine.EnsureMessageLayer(name, false);
            m_engine.SelectMessageLayer(name);
            m_engine.Replay(block);
        }
    }
    const auto textReplay = m_blocks.textReplay;
    for (const auto& [layer, blocks] : textReplay) {
        m_engine.EnsureMessageLayer(layer, false);
        m_engine.SelectMessageLayer(layer);
        bool hidden = false;
        for (const CScriptBlock& block : blocks) {
            if (block.Name() == "scein")
                hidden = false;
            else if (block.Name() == "sceout")
                hidden = true;
            else
                m_engine.Replay(block);
        }
        m_engine.FinishPage(hidden);
    }
    m_engine.SelectMessageLayer(messageLayer);
    m_engine.Variables().SetString("s.current_message_layer", messageLayer);
    for (const CScriptBlock& block : m_blocks.layers.ReplaySequence())
        m_engine.Replay(block);
    // Tweens continue on the rebuilt layers; they are the tags' own again from here on, not kept blocks.
    const auto tweens = std::move(m_blocks.tweens);
    m_blocks.tweens.clear();
    for (const auto& [id, blocks] : tweens)
        for (const CScriptBlock& block : blocks)
            m_engine.Replay(block);
    for (const auto& names : glyphLayers)
        m_engine.RefreshLayers(names);
    const CScriptBlock bgm = m_blocks.bgm;
    if (m_blocks.bgmPlaying && !IsEmptyBlock(bgm))
        m_engine.Replay(bgm);
    const auto effects = m_blocks.effects;
    for (const auto& [id, block] : effects)
        if (!IsEmptyBlock(block))
            m_engine.Replay(block);
    m_engine.FinishLoad();
}

void CSaveData::DebugSkipRoundTrip() {
    // A keyed stream, not a plain one: the caret and block readers look for keys their writers leave out, which
    // only the key table answers.
    CGameRecord saved;
    CaptureGame(saved, true);
    CSerializer writer(m_capacity[CapacitySlot(kSaveGame)]);
    WriteGameRecord(writer, saved);
    CSerializer reader;
    CSaveError error;
    if (reader.Attach(writer.Finish(), CSerializer::kModeKeyed) || RestoreGame(reader, error))
        m_log.Log(1,
                  SaveMessage("デバッグスキップ後の復元に失敗しました: %s", GameText(SaveErrorLogText(error)).c_str()));
    CallHandler(ESaveHandler::kOnDebugSkipOut, std::string());
}

} // namespace velmora
