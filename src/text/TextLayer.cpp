// Text layer layout: splitting text into units, making blocks and characters, line breaking with kinsoku,
// hanging punctuation and indentation, alignment and the final placement of lines, blocks and characters.
#include "text/TextLayer.h"

#include <algorithm>

#include "display/ImageLayer.h"
#include "file/CharCode.h"
#include "file/TextConvert.h"

namespace velmora {

namespace {

// The usual Japanese line-break rules, written in UTF-8; keep the ASCII members first.
const char* const kHeadAscii[] = {"!", "?", "%", ")", "]", "}", ",", ".", ":", ";"};
const char* const kHeadJapanese[] = {"、", "。", "，", "．", "・", "：", "；", "！",
                                     "？", "」", "』", "）", "｝", "〕", "］", "】"};
const char* const kFootAscii[] = {"(", "[", "{"};
const char* const kFootJapanese[] = {"「", "『", "（", "｛", "〔", "［", "【"};

// Builds a prohibition set in the layer's encoding. EUC-JP gets the ASCII members only, UTF-8
// takes the literals as written, and any other code gets them converted to Shift-JIS.
template <std::size_t A, std::size_t J>
std::set<std::string> MakeSet(const char* const (&ascii)[A], const char* const (&japanese)[J], int charCode) {
    std::set<std::string> set(std::begin(ascii), std::end(ascii));
    if (charCode == kCharCodeEucJp)
        return set;
    for (const char* item : japanese)
        set.insert(charCode == kCharCodeUtf8 ? std::string(item) : Utf8ToSjis(item));
    return set;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Multibyte length by the text layer's lead-byte rules, clipped to the text.
std::size_t UnitCharLength(std::string_view text, std::size_t pos, int charCode) {
    return CharLength(text, pos, charCode);
}

} // namespace

std::set<std::string> CTextLayer::DefaultHeadSet(int charCode) {
    return MakeSet(kHeadAscii, kHeadJapanese, charCode);
}

std::set<std::string> CTextLayer::DefaultFootSet(int charCode) {
    return MakeSet(kFootAscii, kFootJapanese, charCode);
}

// The property and character code start from the process code. The first empty line is pushed so
// CurrentLine has a line from the start.
CTextLayer::CTextLayer(std::shared_ptr<CFontRenderer> fontRenderer, std::shared_ptr<IGraphicsRenderer> graphics)
    : m_fontRenderer(std::move(fontRenderer)), m_graphics(std::move(graphics)), m_property(GetProcessCharCode()),
      m_charCode(GetProcessCharCode()) {
    if (m_fontRenderer)
        m_fontRenderer->SetCharacterCode(m_charCode);
    ResetProhibit();
    m_lines.push_back(CreateLine());
}

CTextLayer::~CTextLayer() {
    StopShowTweens();
    FinishClearTweens();
}

// The prohibition sets are reset after each code change, because their defaults are built per code
// in MakeSet.
void CTextLayer::SetCharacterCode(int code) {
    m_charCode = code;
    if (m_fontRenderer)
        m_fontRenderer->SetCharacterCode(code);
    ResetProhibit();
}

void CTextLayer::SetProhibit(const std::set<std::string>& head, const std::set<std::string>& foot) {
    // An empty set stands for the defaults of the current character code.
    m_head = head.empty() ? DefaultHeadSet(m_charCode) : head;
    m_foot = foot.empty() ? DefaultFootSet(m_charCode) : foot;
}

void CTextLayer::SetIndent(const std::map<std::string, std::string>& pairs, int range, bool nest) {
    m_indentPairs = pairs;
    m_indentRange = range;
    m_indentNest = nest;
}

void CTextLayer::SetWordParts(const std::set<std::string>& parts) {
    m_wordParts = parts;
}

float CTextLayer::GetTextWidth() const {
    float widest = 0;
    // Only lines up to the current one count.
    for (std::size_t i = 0; i <= m_currentLine && i < m_lines.size(); ++i)
        widest = std::max(widest, m_lines[i]->width);
    return widest;
}

float CTextLayer::GetTextHeight() const {
    return m_finishedHeight + (m_currentLine < m_lines.size() ? m_lines[m_currentLine]->height : 0);
}

std::unique_ptr<CTextLayer::COneLine> CTextLayer::CreateLine() {
    return std::make_unique<COneLine>();
}

// unit -> word-part run | character            (with a word-parts set)
// unit -> multibyte character | ASCII word | byte   (without)
int CTextLayer::PrintText(std::string_view text, std::string_view* outRest) {
    // Each unit becomes one block; e.g. "Hello, you" without word parts splits into "Hello", ",",
    // " " and "you". Runs stop before exceeding 1023 bytes of word parts or 1022 ASCII letters,
    // and a character outside the word-parts set is a unit by itself.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        if (!m_wordParts.empty()) {
            while (end < text.size()) {
                const std::size_t length = UnitCharLength(text, end, m_charCode);
                if (!m_wordParts.contains(std::string(text.substr(end, length))) || end + length - pos > 1023)
                    break;
                end += length;
            }
            if (end == pos)
                end = pos + UnitCharLength(text, pos, m_charCode);
        } else if (IsAsciiLetter(text[pos])) {
            while (end < text.size() && IsAsciiLetter(text[end]) && end - pos < 1022)
                ++end;
        } else {
            end = pos + UnitCharLength(text, pos, m_charCode);
        }
        const int result = AddUnit(text.substr(pos, end - pos), {});
        // On a unit too wide for the layer or a full page the layer stops, and outRest gets the
        // text from that unit on so the caller can resume with it. Otherwise the running character
        // count comes back.
        if (result == kUnitTooWide || result == kPageFull) {
            if (outRest)
                *outRest = text.substr(pos);
            return result;
        }
        pos = end;
    }
    return m_characterCount;
}

int CTextLayer::AddUnit(std::string_view unit, std::string_view rubyText) {
    if (unit == "\n") {
        NewLine(false);
        return m_characterCount;
    }
    // CreateBlock already advanced the character count for each glyph, so a failed unit puts it
    // back and uses no ordinals.
    const int count = m_characterCount;
    std::unique_ptr<COneBlock> block = CreateBlock(unit, rubyText);
    if (block->width > m_property.width) {
        m_characterCount = count;
        return kUnitTooWide;
    }
    const int flags = block->flags;
    const std::string text(unit);
    if (AddBlock(std::move(block))) {
        m_characterCount = count;
        return kPageFull;
    }
    // An opener within the indent range pushes the line width after it as the next indent and
    // remembers its closer. A second opener nests only when m_indentNest is set. An opener
    // appearing after more than m_indentRange characters of its line (0 means no limit) sets no
    // indent.
    if (flags & kIndentOpener) {
        const bool overRange = m_indentRange != 0 && CurrentLine().characters > m_indentRange;
        if (!overRange && (m_indentX.empty() || m_indentNest)) {
            m_indentX.push_back(CurrentLine().width);
            m_closers.push_back(m_indentPairs[text]);
        }
    }
    if ((flags & kIndentCloser) && !m_indentX.empty()) {
        m_indentX.pop_back();
        m_closers.pop_back();
    }
    return m_characterCount;
}

// Returns true when there is no renderer or the font cannot be set. The font is set again only
// when face, size, the four style bits or a missing current font call for it; shadow and outline
// are applied each time.
bool CTextLayer::PrepareFont(const std::string& face, int size, int style) {
    if (!m_fontRenderer)
        return true;
    const bool bold = style & CProperty::kStyleBold, italic = style & CProperty::kStyleItalic;
    const bool underline = style & CProperty::kStyleUnderline, strikeout = style & CProperty::kStyleStrikeout;
    const std::uint8_t wanted = (bold ? CFontRenderer::kFlagBold : 0) | (italic ? CFontRenderer::kFlagItalic : 0) |
                                (underline ? CFontRenderer::kFlagUnderline : 0) |
                                (strikeout ? CFontRenderer::kFlagStrikeout : 0);
    const std::uint8_t current = m_fontRenderer->GetFlags() & 0x0F;
    bool failed = !m_fontRenderer->GetCurrentFont();
    if (face != m_fontRenderer->GetFace() || size != m_fontRenderer->GetSize() || wanted != current || failed)
        failed = m_fontRenderer->SetFont(face, size, bold, italic, underline, strikeout);
    m_fontRenderer->SetShadow(style & CProperty::kStyleShadow);
    m_fontRenderer->SetOutline(style & CProperty::kStyleOutline);
    return failed;
}

std::unique_ptr<CTextLayer::COneBlock> CTextLayer::CreateBlock(std::string_view text, std::string_view rubyText) {
    auto block = std::make_unique<COneBlock>();
    const CProperty& p = m_property;
    block->entireAlpha = p.entirealpha;
    block->entireXScale = p.entirexscale;
    block->entireYScale = p.entireyscale;
    block->entireRotate = p.entirerotate;
    block->style = p.style;
    block->text = std::string(text);
    block->rubyText = std::string(rubyText);
    block->firstOrdinal = m_characterCount;

    // Flags apply only to single-character units. Right after an explicit line break no kinsoku
    // flag is set, so the line's first character stays where it is.
    if (!text.empty() && UnitCharLength(text, 0, m_charCode) == text.size()) {
        const std::string character(text);
        if (!m_lineJustBroken) {
            if (m_head.contains(character))
                block->flags |= kHeadProhibited;
            if (m_foot.contains(character))
                block->flags |= kFootProhibited;
        }
        if (m_indentPairs.contains(character))
            block->flags |= kIndentOpener;
        else if (!m_closers.empty() && m_closers.back() == character)
            block->flags |= kIndentCloser;
    }
    m_lineJustBroken = false;

    float baseSum = 0, rubySum = 0;
    auto makeRow = [&](std::string_view row, const std::string& face, int size, bool isRuby,
                       std::vector<std::unique_ptr<COneChar>>& out, float& sum) {
        // A zero size, an empty row or a font that fails leaves the row empty, and its sum stays
        // 0.
        if (size == 0 || row.empty() || PrepareFont(face, size, p.style))
            return;
        for (std::size_t pos = 0; pos < row.size();) {
            const std::size_t length = UnitCharLength(row, pos, m_charCode);
            auto character = CreateChar(m_fontRenderer->DecodeChar(row.substr(pos, length)), isRuby);
            sum += character->advance;
            out.push_back(std::move(character));
            pos += length;
        }
    };
    makeRow(text, p.face, p.size, false, block->base, baseSum);
    makeRow(rubyText, p.rubyface, p.rubysize, true, block->ruby, rubySum);

    // Horizontal placement: the narrower row is spread evenly over the wider one.
    const float P = block->base.empty() ? 0 : baseSum - p.kerning;
    const float U = block->ruby.empty() ? 0 : rubySum - p.rubykerning;
    auto place = [](std::vector<std::unique_ptr<COneChar>>& row, float gap) {
        float x = gap;
        for (auto& character : row) {
            character->x = x;
            x += character->advance + gap;
        }
    };
    if (P < U) {
        block->width = rubySum;
        place(block->ruby, 0);
        place(block->base, (U - P) / static_cast<float>(block->base.size() + 1));
    } else {
        block->width = baseSum;
        place(block->base, 0);
        place(block->ruby, P > U ? (P - U) / static_cast<float>(block->ruby.size() + 1) : 0);
    }

    const bool shadow = p.Has(CProperty::kStyleShadow), outline = p.Has(CProperty::kStyleOutline);
    block->height = p.LineHeight();
    // Base characters sit below the ruby row and both gaps, plus 1 for a shadow and 2 for an
    // outline, while ruby sits at spacetop.
    const float baseY = p.rubysize + p.spacetop + p.spacemiddle + (shadow ? 1 : 0) + (outline ? 2 : 0);
    for (auto& character : block->base)
        character->y = baseY;
    for (auto& character : block->ruby)
        character->y = p.spacetop;
    return block;
}

std::unique_ptr<CTextLayer::COneChar> CTextLayer::CreateChar(std::uint16_t code, bool isRuby) {
    auto character = std::make_unique<COneChar>();
    FillChar(*character, code, isRuby);
    return character;
}

void CTextLayer::FillChar(COneChar& character, std::uint16_t code, bool isRuby) {
    const CProperty& p = m_property;
    float width = 0;
    if (m_fontRenderer) {
        const CFontRenderer::CClippedSurface image =
            m_fontRenderer->RenderGlyph(code, p.color, p.shadowcolor, p.outlinecolor);
        if (!image.Empty()) {
            auto layer = std::make_shared<CImageLayer>(m_graphics);
            layer->SetSurface(image.Surface());
            TRect<float> clip;
            clip.SetLeft(image.Left(), true);
            clip.SetTop(image.Top(), true);
            clip.SetWidth(image.Width());
            clip.SetHeight(image.Height());
            layer->SetClip(clip);
            // Anchors sit at the glyph's centre so scaling and rotation act around it.
            layer->SetAnchorX(image.Width() / 2);
            layer->SetAnchorY(image.Height() / 2);
            layer->SetLayerMode(p.layermode);
            character.glyph = std::move(layer);
            width = image.Width();
            character.SetAnchorX(image.Width() / 2);
            character.SetAnchorY(image.Height() / 2);
        }
    }
    // Every character takes the next ordinal, even one with no glyph, whose advance is then just
    // the kerning.
    character.advance = width + (isRuby ? p.rubykerning : p.kerning);
    character.ordinal = m_characterCount++;
}

void CTextLayer::StartNewLine() {
    // The finished line's height joins m_finishedHeight, which the page-full test in AddBlock
    // measures against.
    COneLine& line = CurrentLine();
    line.FinishLine(m_property);
    m_finishedHeight += line.height;
    m_lines.push_back(CreateLine());
    m_currentLine = m_lines.size() - 1;
}

void CTextLayer::PutIndentSpacer() {
    auto spacer = std::make_unique<COneBlock>();
    spacer->spacer = true;
    // The spacer is as wide as the innermost indent, so the new line starts under the character
    // after the opener.
    spacer->width = m_indentX.back();
    spacer->firstOrdinal = m_characterCount;
    CurrentLine().AppendBlock(std::move(spacer));
}

// Returns true when the page is full. Layout is marked stale first, since every path below changes
// lines.
bool CTextLayer::AddBlock(std::unique_ptr<COneBlock> block) {
    m_layoutValid = false;
    COneLine& line = CurrentLine();
    const float width = m_property.width;
    // On overflow, trailing foot-prohibited blocks move down with the new block, though the line
    // keeps its first block. With "A「" filled and "B" not fitting, "「" and "B" start the next line
    // together.
    if (width < line.width + block->width) {
        // Foot-prohibited blocks at the end go down with the block.
        std::vector<std::unique_ptr<COneBlock>> taken;
        while (line.blocks.size() > 1 && (line.blocks.back()->flags & kFootProhibited))
            taken.insert(taken.begin(), line.PopBlock());
        // A moved block may be dropped below when the page is full: its display tweens must not outlive it.
        if (!taken.empty())
            StopShowTweens();
        StartNewLine();
        // The indent survives the break only if the block fits after it; otherwise the innermost
        // indent and its closer are dropped.
        if (!m_indentX.empty()) {
            if (width >= m_indentX.back() + block->width) {
                PutIndentSpacer();
            } else {
                m_indentX.pop_back();
                m_closers.pop_back();
            }
        }
        // Moved blocks go back through AddBlock in order, and a full page drops the rest of them.
        for (auto& moved : taken) {
            if (AddBlock(std::move(moved)))
                break;
        }
        return AddBlock(std::move(block));
    }
    // Only finished lines count in the height test, plus this block's height.
    if (m_property.height < m_finishedHeight + block->height)
        return true;
    // A head-prohibited block at the start of a line may hang past the previous line's end when
    // hanging is on; otherwise the previous line's last block comes down with it. m_hangingDone
    // stops a pulled-down block from hanging back up, so if it is itself head-prohibited the pull
    // repeats while the previous line keeps at least two blocks.
    if (m_currentLine > 0 && (block->flags & kHeadProhibited) && line.IsEmptyOrSpacer()) {
        COneLine& previous = *m_lines[m_currentLine - 1];
        if (m_property.hung && !m_hangingDone && previous.width != 0 && previous.width <= width) {
            // Hanging: the block sticks out past the line's end.
            previous.AppendBlock(std::move(block));
            previous.FinishLine(m_property);
            return false;
        }
        if (previous.blocks.size() >= 2) {
            m_hangingDone = true;
            StopShowTweens(); // the moved block may be dropped when the page is full
            std::unique_ptr<COneBlock> last = previous.PopBlock();
            previous.FinishLine(m_property);
            if (AddBlock(std::move(last)))
                return true;
            return AddBlock(std::move(block));
        }
    }
    // Any ordinary append ends a hanging sequence.
    m_hangingDone = false;
    line.AppendBlock(std::move(block));
    return false;
}

void CTextLayer::NewLine(bool skipIfEmpty) {
    // With skipIfEmpty an empty current line takes no break.
    if (skipIfEmpty && CurrentLine().blocks.empty())
        return;
    m_layoutValid = false;
    // The flag lets the next block skip the kinsoku flags, and an active indent carries over with
    // a spacer.
    m_lineJustBroken = true;
    StartNewLine();
    if (!m_indentX.empty())
        PutIndentSpacer();
}

void CTextLayer::Layout() {
    // Layout runs only after AddBlock or NewLine have marked it stale; the current line is
    // finished here if it has blocks.
    if (m_layoutValid)
        return;
    const CProperty& p = m_property;
    if (!CurrentLine().blocks.empty())
        CurrentLine().FinishLine(p);
    float top = p.top, widest = 0, total = 0;
    for (auto& line : m_lines) {
        line->SetLeft(p.left);
        line->SetTop(top);
        top += line->height;
        total += line->height;
        widest = std::max(widest, line->width);
    }
    m_entireAnchorX = p.entireanchorx;
    m_entireAnchorY = p.entireanchory;
    // With anchorcenter the anchor is the centre of the text as aligned, e.g. width 600 with a
    // widest line of 400 gives x = 200 for left, 400 for right and 300 otherwise. y is half the
    // total height.
    if (p.anchorcenter) {
        m_entireAnchorX = p.align == CProperty::kAlignLeft    ? widest / 2
                          : p.align == CProperty::kAlignRight ? p.width - widest / 2
                                                              : p.width / 2;
        m_entireAnchorY = total / 2;
    }
    for (auto& line : m_lines) {
        line->SetAnchorX(p.left - line->GetLeft());
        line->SetAnchorY(p.top - line->GetTop());
        for (auto& block : line->blocks) {
            block->SetLeft(block->x);
            block->SetTop(block->y);
            // Block anchors are the shared anchor point seen from each block's own position, so
            // entire alpha, scale and rotation turn all blocks around one point.
            block->SetAnchorX(p.left + m_entireAnchorX - (line->GetLeft() + block->x));
            block->SetAnchorY(p.top + m_entireAnchorY - (line->GetTop() + block->y));
            block->SetAlpha(block->entireAlpha);
            block->SetXScale(block->entireXScale);
            block->SetYScale(block->entireYScale);
            block->SetRotate(block->entireRotate);
            for (auto& character : block->base)
                character->ApplyProperties(p);
            for (auto& character : block->ruby)
                character->ApplyProperties(p);
        }
    }
    m_layoutValid = true;
}

void CTextLayer::SetGlyph(std::shared_ptr<IDisplayObject> glyph) {
    // Any earlier attached object is detached from every line and block first, so a null glyph
    // just removes it.
    for (auto& line : m_lines) {
        line->attached.reset();
        for (auto& block : line->blocks)
            block->attached.reset();
    }
    if (!glyph)
        return;
    COneLine& line = CurrentLine();
    if (line.blocks.empty()) {
        glyph->SetLeft(0);
        glyph->SetTop(0);
        line.AttachObject(std::move(glyph));
        return;
    }
    const float width = m_property.width;
    // In hung mode the object only needs the line to be within width, as it may stick out;
    // otherwise its own width must fit too. If it does not fit, it is attached to the first block
    // instead of the last.
    const bool fits = m_property.hung ? line.width <= width : line.width + glyph->GetWidth() <= width;
    if (fits)
        line.blocks.back()->AttachObject(std::move(glyph), false);
    else
        line.blocks.front()->AttachObject(std::move(glyph), true);
}

void CTextLayer::Update(const CMatrix2D& parent, float parentAlpha) {
    // Layout runs before the base class update so positions are current.
    Layout();
    CDisplayObject::Update(parent, parentAlpha);
}

void CTextLayer::Draw(const CMatrix2D& parent, float parentAlpha) {
    Layout();
    CDisplayObject::Draw(parent, parentAlpha);
}

void CTextLayer::OnUpdate(const CMatrix2D& world, float alpha, int /*flags*/) {
    // Outgoing lines are handled before the current ones, so the current lines come last.
    for (auto& line : m_outgoing)
        line->Update(world, alpha);
    for (auto& line : m_lines)
        line->Update(world, alpha);
}

void CTextLayer::OnDraw(const CMatrix2D& world, float alpha, int /*flags*/) {
    for (auto& line : m_outgoing)
        line->Draw(world, alpha);
    for (auto& line : m_lines)
        line->Draw(world, alpha);
}

} // namespace velmora
