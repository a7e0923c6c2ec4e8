// The parts of a text layer (lines, blocks, characters) and its text tweens: showing text and clearing pages.
#include "text/TextLayer.h"

#include <algorithm>
#include <random>

namespace velmora {

// This overwrites any value a tween has set: position comes from the layout fields, and alpha,
// scales and rotation come from the font property.
void CTextLayer::COneChar::ApplyProperties(const CProperty& property) {
    SetLeft(x);
    SetTop(y);
    SetAlpha(property.alpha);
    SetXScale(property.xscale);
    SetYScale(property.yscale);
    SetRotate(property.rotate);
}

// A character without a glyph layer (an empty glyph image) updates and draws nothing.
void CTextLayer::COneChar::OnUpdate(const CMatrix2D& world, float alpha, int /*flags*/) {
    if (glyph)
        glyph->Update(world, alpha);
}

void CTextLayer::COneChar::OnDraw(const CMatrix2D& world, float alpha, int /*flags*/) {
    if (glyph)
        glyph->Draw(world, alpha);
}

// The object goes to the block's right edge (left = width, top 0) or under it (left 0, top =
// height), using the size at the time of the call. For example, a 24×32 block puts a right-hand
// object at (24, 0) and a below object at (0, 32). Passing null only clears the attachment.
void CTextLayer::COneBlock::AttachObject(std::shared_ptr<IDisplayObject> object, bool below) {
    attached = std::move(object);
    attachedBelow = below;
    if (!attached)
        return;
    attached->SetLeft(below ? 0 : width);
    attached->SetTop(below ? height : 0);
}

// The order is base characters, then ruby, then the attached object; OnDraw keeps the same order,
// so the attached object draws over the characters.
void CTextLayer::COneBlock::OnUpdate(const CMatrix2D& world, float alpha, int /*flags*/) {
    for (auto& character : base)
        character->Update(world, alpha);
    for (auto& character : ruby)
        character->Update(world, alpha);
    if (attached)
        attached->Update(world, alpha);
}

void CTextLayer::COneBlock::OnDraw(const CMatrix2D& world, float alpha, int /*flags*/) {
    for (auto& character : base)
        character->Draw(world, alpha);
    for (auto& character : ruby)
        character->Draw(world, alpha);
    if (attached)
        attached->Draw(world, alpha);
}

// Width sums the blocks, height is the tallest block, and characters counts base characters only,
// leaving ruby out.
void CTextLayer::COneLine::AppendBlock(std::unique_ptr<COneBlock> block) {
    width += block->width;
    height = std::max(height, block->height);
    characters += static_cast<int>(block->base.size());
    blocks.push_back(std::move(block));
}

// The line must not be empty, because back() on an empty vector is undefined. Height is recomputed
// from the remaining blocks since the popped block may have been the tallest; an emptied line gets
// height 0.
std::unique_ptr<CTextLayer::COneBlock> CTextLayer::COneLine::PopBlock() {
    std::unique_ptr<COneBlock> block = std::move(blocks.back());
    blocks.pop_back();
    width -= block->width;
    characters -= static_cast<int>(block->base.size());
    height = 0;
    for (const auto& other : blocks)
        height = std::max(height, other->height);
    return block;
}

// With 4 blocks totalling 240 in a 300-wide property, equalize gives gap = 60 / 3 = 20, and center
// starts at x = 30. Equalize with fewer than two blocks falls back to left to avoid dividing by
// zero.
void CTextLayer::COneLine::FinishLine(const CProperty& property) {
    int align = property.align;
    if (align == CProperty::kAlignEqualize && blocks.size() < 2)
        align = CProperty::kAlignLeft;
    float x = 0, gap = 0;
    if (align == CProperty::kAlignCenter)
        x = (property.width - width) / 2;
    else if (align == CProperty::kAlignRight)
        x = property.width - width;
    else if (align == CProperty::kAlignEqualize)
        gap = (property.width - width) / static_cast<float>(blocks.size() - 1);
    for (auto& block : blocks) {
        block->x = x;
        x += block->width + gap;
    }
    // A line with no blocks, or only zero-height blocks, takes the property's line height so it
    // still occupies vertical space.
    if (height == 0)
        height = property.LineHeight();
    // Blocks are bottom-aligned: a 20-high block in a 32-high line gets y = 12.
    for (auto& block : blocks)
        block->y = height - block->height;
    if (property.vertical)
        SetRotate(90);
}

void CTextLayer::COneLine::OnUpdate(const CMatrix2D& world, float alpha, int /*flags*/) {
    for (auto& block : blocks)
        block->Update(world, alpha);
    if (attached)
        attached->Update(world, alpha);
}

void CTextLayer::COneLine::OnDraw(const CMatrix2D& world, float alpha, int /*flags*/) {
    for (auto& block : blocks)
        block->Draw(world, alpha);
    if (attached)
        attached->Draw(world, alpha);
}

// The ordinals are delay multipliers. Spacers and blocks before firstOrdinal are skipped without
// advancing the count, so a continuing show starts again at 0. A block with 3 base and 2 ruby
// characters at count 5 gives characters 5, 6, 7; ruby 5 and 6.5; and block 5.
CTextLayer::COrder CTextLayer::ComputeOrder(int firstOrdinal) const {
    COrder order;
    int characters = 0;
    for (const auto& line : m_lines) {
        for (const auto& block : line->blocks) {
            if (block->spacer || block->FirstOrdinal() < firstOrdinal)
                continue;
            order.blocks.push_back(static_cast<float>(characters));
            const float start = static_cast<float>(characters);
            for (std::size_t i = 0; i < block->base.size(); ++i)
                order.characters.push_back(static_cast<float>(characters++));
            const float step = block->ruby.empty()
                                   ? 0
                                   : static_cast<float>(block->base.size()) / static_cast<float>(block->ruby.size());
            for (std::size_t k = 0; k < block->ruby.size(); ++k)
                order.rubyCharacters.push_back(start + static_cast<float>(k) * step);
        }
    }
    return order;
}

namespace {

// Every property outside the first five reads rotation; callers drop invalid targets before
// reaching here.
float CurrentValue(const IDisplayObject& target, int property) {
    switch (property) {
    case CTextLayer::kTweenLeft:
        return target.GetLeft();
    case CTextLayer::kTweenTop:
        return target.GetTop();
    case CTextLayer::kTweenAlpha:
        return target.GetAlpha();
    case CTextLayer::kTweenXScale:
        return target.GetXScale();
    case CTextLayer::kTweenYScale:
        return target.GetYScale();
    default:
        return target.GetRotate();
    }
}

} // namespace

// Like CurrentValue, any value not matched above drives rotation.
void CTextLayer::SetTweenTarget(IDisplayObject& target, int property, float value) {
    switch (property) {
    case CTextLayer::kTweenLeft:
        target.SetLeft(value);
        break;
    case CTextLayer::kTweenTop:
        target.SetTop(value);
        break;
    case CTextLayer::kTweenAlpha:
        target.SetAlpha(value);
        break;
    case CTextLayer::kTweenXScale:
        target.SetXScale(value);
        break;
    case CTextLayer::kTweenYScale:
        target.SetYScale(value);
        break;
    default:
        target.SetRotate(value);
        break;
    }
}

// An incoming tween runs from current + difference to current, so the target settles into its
// layout value; an outgoing tween runs from current to current + difference. The delay is
// tween.delay × ordinal truncated, for example 30 × 6.5 = 195.
void CTextLayer::StartTween(IDisplayObject& target, const CTweenInfo& tween, float delayOrdinal, std::set<int>& ids) {
    const float current = CurrentValue(target, tween.target);
    const float from = tween.outgoing ? current : current + tween.difference;
    const float to = tween.outgoing ? current + tween.difference : current;
    const int delay = static_cast<int>(static_cast<float>(tween.delay) * delayOrdinal);
    // Without a starter, the end value is applied at once and no id is recorded.
    if (!m_hooks.start) {
        SetTweenTarget(target, tween.target, to);
        return;
    }
    // The start value is set now so the target shows it during the delay.
    SetTweenTarget(target, tween.target, from);
    ids.insert(m_hooks.start(target, tween.target, from, to, tween.easing, tween.time, delay));
}

void CTextLayer::ApplyTweens(std::vector<std::unique_ptr<COneLine>>& lines, int firstOrdinal, const CTweenInfo& tween,
                             const COrder& order, std::size_t& charIndex, std::size_t& rubyIndex,
                             std::size_t& blockIndex, std::set<int>& ids) {
    // Past the end of a list this yields ordinal 0, so such a target starts without delay.
    auto next = [](const std::vector<float>& list, std::size_t& index) {
        return index < list.size() ? list[index++] : 0.0f;
    };
    // The walk uses the same order and skip rule as ComputeOrder, so the nth target consumes the
    // nth ordinal of its list.
    for (auto& line : lines) {
        for (auto& block : line->blocks) {
            if (block->spacer || block->FirstOrdinal() < firstOrdinal)
                continue;
            // An entire tween drives the block object itself, and its characters are not tweened
            // individually.
            if (tween.entire) {
                StartTween(*block, tween, next(order.blocks, blockIndex), ids);
                continue;
            }
            for (auto& character : block->base) {
                const float ordinal = next(order.characters, charIndex);
                // A glyphless character still consumes its ordinal, so later characters keep their
                // delay positions.
                if (character->glyph)
                    StartTween(*character, tween, ordinal, ids);
            }
            for (auto& character : block->ruby) {
                const float ordinal = next(order.rubyCharacters, rubyIndex);
                if (character->glyph)
                    StartTween(*character, tween, ordinal, ids);
            }
        }
    }
}

// Layout runs first so positions and ordinals match the current text. When not continuing, the
// count restarts at 0 and every character is animated; when continuing, only characters added
// since the last show are animated.
void CTextLayer::ShowText(const CTweenList& tweens, bool continuing) {
    Layout();
    if (!continuing)
        m_displayedCount = 0;
    const COrder order = ComputeOrder(m_displayedCount);
    COrder shuffled;
    bool shuffledMade = false;
    for (const CTweenInfo& tween : tweens) {
        if (tween.target < 0 || tween.target >= kTweenInvalid)
            continue;
        // The shuffled copy permutes only the delay ordinals; targets keep their walk order.
        if (tween.randomDelay && !shuffledMade) {
            // One uniform permutation per call, shared by every random-delay record.
            static std::mt19937 generator{std::random_device{}()};
            shuffled = order;
            std::shuffle(shuffled.characters.begin(), shuffled.characters.end(), generator);
            std::shuffle(shuffled.rubyCharacters.begin(), shuffled.rubyCharacters.end(), generator);
            std::shuffle(shuffled.blocks.begin(), shuffled.blocks.end(), generator);
            shuffledMade = true;
        }
        // The indices restart for each record, so every record runs over the same characters in
        // parallel.
        std::size_t charIndex = 0, rubyIndex = 0, blockIndex = 0;
        ApplyTweens(m_lines, m_displayedCount, tween, tween.randomDelay ? shuffled : order, charIndex, rubyIndex,
                    blockIndex, m_showTweens);
    }
    // After this, every character counts as displayed for the next continuing show.
    m_displayedCount = m_characterCount;
}

void CTextLayer::StopShowTweens() {
    if (m_hooks.finish) {
        for (int id : m_showTweens)
            m_hooks.finish(id);
    }
    m_showTweens.clear();
}

void CTextLayer::FinishClearTweens() {
    if (m_hooks.finish) {
        for (int id : m_clearTweens)
            m_hooks.finish(id);
    }
    m_clearTweens.clear();
}

void CTextLayer::StopAndInvalidate() {
    StopShowTweens();
    m_layoutValid = false;
}

// Without a running query, tweens count as done. Ids stay in the set until StopShowTweens clears
// them.
bool CTextLayer::IsShowDone() const {
    if (!m_hooks.running)
        return true;
    return std::none_of(m_showTweens.begin(), m_showTweens.end(), [&](int id) { return m_hooks.running(id); });
}

bool CTextLayer::IsClearDone() const {
    if (!m_hooks.running)
        return true;
    return std::none_of(m_clearTweens.begin(), m_clearTweens.end(), [&](int id) { return m_hooks.running(id); });
}

void CTextLayer::ClearPage(const CTweenList& tweens) {
    // An empty page whose cursor is still on the first line is left alone.
    if (m_characterCount == 0 && m_currentLine == 0)
        return;
    StopShowTweens();
    Layout();
    // The running clear tweens move the old outgoing lines: finish them before those lines go.
    FinishClearTweens();
    // Any previous outgoing lines are dropped here, after their tweens were finished above.
    m_outgoing.clear();
    // Without tweens, the old lines are destroyed at once; with tweens, they move to m_outgoing
    // and keep animating there.
    if (!tweens.empty()) {
        const COrder order = ComputeOrder(0);
        for (const CTweenInfo& tween : tweens) {
            if (tween.target < 0 || tween.target >= kTweenInvalid)
                continue;
            std::size_t charIndex = 0, rubyIndex = 0, blockIndex = 0;
            ApplyTweens(m_lines, 0, tween, order, charIndex, rubyIndex, blockIndex, m_clearTweens);
        }
        m_outgoing = std::move(m_lines);
    }
    m_lines.clear();
    m_layoutValid = false;
    m_characterCount = 0;
    m_displayedCount = 0;
    m_currentLine = 0;
    m_finishedHeight = 0;
    // The page restarts with one fresh line, and with indentation active the spacer is placed
    // again so the next text keeps its indent.
    m_lines.push_back(CreateLine());
    if (!m_indentX.empty())
        PutIndentSpacer();
}

} // namespace velmora
