// A message text layer: breaks text into lines of blocks of characters (kinsoku, hanging punctuation, indentation,
// word grouping, ruby, alignment), keeps one display object per glyph, and runs the text tweens of showing and
// clearing a page.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "display/DisplayObject.h"
#include "display/ILayer.h"
#include "render/IGraphicsRenderer.h"
#include "text/FontProperty.h"
#include "text/FontRenderer.h"

namespace velmora {

class CTextLayer : public CDisplayObject {
public:
    using CProperty = CFontProperty;

    // Block flags.
    enum EBlockFlag : int { kHeadProhibited = 1, kFootProhibited = 2, kIndentOpener = 4, kIndentCloser = 8 };
    // Results of printing besides the character count.
    enum EPrintResult : int { kUnitTooWide = -1, kPageFull = -2 };
    // Tween targets of a text tween record.
    enum ETweenTarget : int {
        kTweenLeft = 0,
        kTweenTop,
        kTweenAlpha,
        kTweenXScale,
        kTweenYScale,
        kTweenRotate,
        kTweenInvalid
    };
    // Sets the property a text tween drives on a line, block or character.
    static void SetTweenTarget(IDisplayObject& target, int property, float value);

    struct CTweenInfo {
        int target = kTweenInvalid;
        bool entire = false;
        int easing = 0;
        float difference = 0; // alphas already divided by 255, scales by 100
        int time = 0;
        int delay = 0;
        bool randomDelay = false;
        int reserved = 0;
        bool outgoing = false;
    };
    using CTweenList = std::vector<CTweenInfo>;

    // The tween manager as the text layer uses it: start a tween of one property of a target (returns its id),
    // finish one at once, and ask whether one still runs. Without a starter, properties take their end values at
    // once.
    struct CTweenHooks {
        std::function<int(IDisplayObject& target, int property, float from, float to, int easing, int time, int delay)>
            start;
        std::function<void(int id)> finish;
        std::function<bool(int id)> running;
    };

    class COneChar : public CDisplayObject {
    public:
        int ordinal = 0;
        float x = 0;
        float y = 0;
        float advance = 0;
        std::shared_ptr<ILayer> glyph; // absent for an empty glyph image

        std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
        // A deep copy: the glyph layer is cloned too.
        std::unique_ptr<COneChar> Copy() const;
        void ApplyProperties(const CProperty& property);
        float GetAdvance() const { return advance; }
        void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
        void OnDraw(const CMatrix2D& world, float alpha, int flags) override;
    };

    class COneBlock : public CDisplayObject {
    public:
        float width = 0;
        float height = 0;
        float x = 0;
        float y = 0;
        int flags = 0;
        float entireAlpha = 1;
        float entireXScale = 1;
        float entireYScale = 1;
        float entireRotate = 0;
        int style = 0;
        bool spacer = false; // the indentation's empty block at the start of a line
        int firstOrdinal = 0;
        std::string text; // the unit's text and its ruby, in the layer's character code
        std::string rubyText;
        std::vector<std::unique_ptr<COneChar>> base;
        std::vector<std::unique_ptr<COneChar>> ruby;
        std::shared_ptr<IDisplayObject> attached;
        bool attachedBelow = false;

        std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
        std::unique_ptr<COneBlock> Copy() const;
        int FirstOrdinal() const { return firstOrdinal; }
        int LastOrdinal() const { return firstOrdinal + static_cast<int>(base.size() + ruby.size()) - 1; }
        void AttachObject(std::shared_ptr<IDisplayObject> object, bool below);
        void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
        void OnDraw(const CMatrix2D& world, float alpha, int flags) override;
    };

    class COneLine : public CDisplayObject {
    public:
        float width = 0;
        float height = 0;
        int characters = 0;
        std::vector<std::unique_ptr<COneBlock>> blocks;
        std::shared_ptr<IDisplayObject> attached;

        std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
        std::unique_ptr<COneLine> Copy() const;
        void AppendBlock(std::unique_ptr<COneBlock> block);
        std::unique_ptr<COneBlock> PopBlock();
        void FinishLine(const CProperty& property);
        void AttachObject(std::shared_ptr<IDisplayObject> object) { attached = std::move(object); }
        bool IsEmptyOrSpacer() const { return blocks.empty() || (blocks.size() == 1 && blocks[0]->spacer); }
        void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
        void OnDraw(const CMatrix2D& world, float alpha, int flags) override;
    };

    // Ordinal lists of ComputeOrder.
    struct COrder {
        std::vector<float> characters;
        std::vector<float> rubyCharacters;
        std::vector<float> blocks;
    };

    CTextLayer(std::shared_ptr<CFontRenderer> fontRenderer, std::shared_ptr<IGraphicsRenderer> graphics);
    ~CTextLayer() override;

    // With copyState a deep copy of the lines, blocks, characters and glyph layers (running tweens stay with the
    // original); without, a fresh layer on the same renderers.
    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;

    void Update(const CMatrix2D& parent, float parentAlpha) override;
    void Draw(const CMatrix2D& parent, float parentAlpha) override;
    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

    virtual float GetTextWidth() const;
    virtual float GetTextHeight() const;
    virtual int GetCharacterCode() const { return m_charCode; }
    virtual void SetCharacterCode(int code);
    // An empty set given restores that set's default.
    virtual void SetProhibit(const std::set<std::string>& head, const std::set<std::string>& foot);
    virtual void ResetProhibit() { SetProhibit({}, {}); }
    virtual void SetIndent(const std::map<std::string, std::string>& pairs, int range, bool nest);
    virtual void SetWordParts(const std::set<std::string>& parts);
    // Places a block; true when the page is full (the block is then destroyed).
    [[nodiscard]] virtual bool AddBlock(std::unique_ptr<COneBlock> block);
    // The character count, or kUnitTooWide / kPageFull with `outRest` set to the unit that did not fit.
    virtual int PrintText(std::string_view text, std::string_view* outRest);
    int PrintText(std::string_view text) { return PrintText(text, nullptr); }
    virtual int AddUnit(std::string_view unit, std::string_view rubyText);
    virtual void NewLine(bool skipIfEmpty);
    virtual void SetGlyph(std::shared_ptr<IDisplayObject> glyph);
    virtual void ClearPage(const CTweenList& tweens);
    void ClearPageNow() { ClearPage({}); }
    virtual void ShowText(const CTweenList& tweens, bool continuing);
    virtual void StopShowTweens();
    virtual void StopAndInvalidate();
    virtual bool IsShowDone() const;
    virtual bool IsClearDone() const;
    virtual std::unique_ptr<COneLine> CreateLine();
    virtual std::unique_ptr<COneBlock> CreateBlock(std::string_view text, std::string_view rubyText);
    virtual std::unique_ptr<COneChar> CreateChar(std::uint16_t code, bool isRuby);
    virtual void Layout();
    virtual COrder ComputeOrder(int firstOrdinal) const;

    CProperty& Property() { return m_property; }
    const CProperty& Property() const { return m_property; }
    void SetTweenHooks(CTweenHooks hooks) { m_hooks = std::move(hooks); }
    const std::vector<std::unique_ptr<COneLine>>& Lines() const { return m_lines; }
    const std::vector<std::unique_ptr<COneLine>>& OutgoingLines() const { return m_outgoing; }
    int CharacterCount() const { return m_characterCount; }
    int DisplayedCount() const { return m_displayedCount; }
    bool IsLayoutValid() const { return m_layoutValid; }
    bool IsIndentActive() const { return !m_indentX.empty(); }
    float EntireAnchorX() const { return m_entireAnchorX; }
    float EntireAnchorY() const { return m_entireAnchorY; }
    const std::shared_ptr<CFontRenderer>& GetFontRenderer() const { return m_fontRenderer; }

    // The default kinsoku sets of a character code.
    static std::set<std::string> DefaultHeadSet(int charCode);
    static std::set<std::string> DefaultFootSet(int charCode);

protected:
    // Renders the glyph of `code` into a character made by a factory: glyph layer, advance, ordinal.
    void FillChar(COneChar& character, std::uint16_t code, bool isRuby);
    // Copies every text state of another layer (lines deep-copied) for cloning in derived layers.
    void CopyTextState(const CTextLayer& other);
    const std::shared_ptr<IGraphicsRenderer>& GetGraphics() const { return m_graphics; }
    const CTweenHooks& GetTweenHooks() const { return m_hooks; }

private:
    // Finishes the page-clear tweens while the outgoing lines they move still exist.
    void FinishClearTweens();
    COneLine& CurrentLine() { return *m_lines[m_currentLine]; }
    void StartNewLine();
    void PutIndentSpacer();
    bool PrepareFont(const std::string& face, int size, int style);
    void ApplyTweens(std::vector<std::unique_ptr<COneLine>>& lines, int firstOrdinal, const CTweenInfo& tween,
                     const COrder& order, std::size_t& charIndex, std::size_t& rubyIndex, std::size_t& blockIndex,
                     std::set<int>& ids);
    void StartTween(IDisplayObject& target, const CTweenInfo& tween, float delayOrdinal, std::set<int>& ids);

    std::shared_ptr<CFontRenderer> m_fontRenderer;
    std::shared_ptr<IGraphicsRenderer> m_graphics;
    CProperty m_property;
    int m_charCode;
    std::set<std::string> m_head;
    std::set<std::string> m_foot;
    std::map<std::string, std::string> m_indentPairs;
    int m_indentRange = 0;
    bool m_indentNest = false;
    std::set<std::string> m_wordParts;
    bool m_layoutValid = false;
    bool m_lineJustBroken = false;
    bool m_hangingDone = false;
    std::vector<float> m_indentX;
    std::vector<std::string> m_closers;
    std::size_t m_currentLine = 0;
    float m_finishedHeight = 0;
    int m_characterCount = 0;
    int m_displayedCount = 0;
    std::vector<std::unique_ptr<COneLine>> m_lines;
    std::vector<std::unique_ptr<COneLine>> m_outgoing;
    std::set<int> m_showTweens;
    std::set<int> m_clearTweens;
    CTweenHooks m_hooks;
    float m_entireAnchorX = 0;
    float m_entireAnchorY = 0;
};

} // namespace velmora
