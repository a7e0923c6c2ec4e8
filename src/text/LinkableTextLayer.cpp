// Linkable text: links collected from the characters printed while a link is open, their highlight cells and the
// pulsing highlight tween.
#include "text/LinkableTextLayer.h"

#include <algorithm>
#include <cmath>

#include "display/ImageLayer.h"
#include "display/Tween.h"
#include "display/TweenManager.h"
#include "render/ISurface.h"

namespace velmora {

// Stops a pulse that is still registered, so the tween no longer drives a highlight whose
// character is gone.
CLinkableTextLayer::CLinkableOneChar::~CLinkableOneChar() {
    if (tweens && highlightTween != 0)
        tweens->Stop(highlightTween);
}

void CLinkableTextLayer::CLinkableOneChar::HookEvents() {
    if (!highlight)
        return;
    // The handlers only set flags; the link reads them in UpdateLink during the layer's Update.
    // UnhookEvents removes them again.
    highlight->SetEventHandler(kEventClick, [this] { OnClick(); });
    highlight->SetEventHandler(kEventRollover, [this] { OnRollover(); });
    highlight->SetEventHandler(kEventRollout, [this] { OnRollout(); });
}

void CLinkableTextLayer::CLinkableOneChar::UnhookEvents() {
    if (!highlight)
        return;
    for (int kind : {kEventClick, kEventRollover, kEventRollout})
        highlight->SetEventHandler(kind, nullptr);
    // The cell goes dark and both flags are cleared, so the next UpdateLink sees neither a click
    // nor a hover from a disabled link.
    highlight->SetAlpha(0);
    clicked = false;
    hovered = false;
}

void CLinkableTextLayer::CLinkableOneChar::StartHighlight() {
    if (!highlight)
        return;
    // With no tween manager the highlight jumps straight to its alpha and does not pulse.
    if (!tweens) {
        highlight->SetAlpha(kHighlightAlpha);
        return;
    }
    // Stops the previous pulse so that two tweens never drive the same alpha.
    if (highlightTween != 0)
        tweens->Stop(highlightTween);
    // The tween holds the highlight by shared_ptr, so its target stays alive while it runs.
    std::shared_ptr<ILayer> target = highlight;
    auto tween = std::make_shared<TTween<float>>([target](float alpha) { target->SetAlpha(alpha); }, 0.0,
                                                 kHighlightAlpha, kHighlightMilliseconds);
    // Up and down without end: a pulse.
    tween->SetYoyo(-1);
    highlightTween = tweens->Register(tween);
}

void CLinkableTextLayer::CLinkableOneChar::EndHighlight() {
    if (!highlight)
        return;
    // Find can come back empty once the tween has been stopped; the highlight is then simply
    // switched off.
    const auto tween = tweens && highlightTween != 0
                           ? std::dynamic_pointer_cast<TTween<float>>(tweens->Find(highlightTween))
                           : nullptr;
    if (!tween) {
        highlight->SetAlpha(0);
        return;
    }
    // The running rise or fall finishes and the pulse ends where it began, at alpha 0.
    tween->SetYoyo(tween->GetFields().yoyoState == 0 ? 1 : 0);
}

void CLinkableTextLayer::CLinkableOneChar::OnUpdate(const CMatrix2D& world, float alpha, int flags) {
    // The highlight gets the same world matrix and alpha as its character and is drawn after it,
    // over the glyph.
    COneChar::OnUpdate(world, alpha, flags);
    if (highlight)
        highlight->Update(world, alpha);
}

void CLinkableTextLayer::CLinkableOneChar::OnDraw(const CMatrix2D& world, float alpha, int flags) {
    COneChar::OnDraw(world, alpha, flags);
    if (highlight)
        highlight->Draw(world, alpha);
}

void CLinkableTextLayer::COneLink::AddChar(CLinkableOneChar* character) {
    // A character is added at most once.
    if (std::find(m_chars.begin(), m_chars.end(), character) == m_chars.end())
        m_chars.push_back(character);
}

void CLinkableTextLayer::COneLink::UpdateLink() {
    bool clicked = false, hovered = false;
    // Clicks are consumed each frame, while the hover flags stay set because they follow rollover
    // and rollout.
    for (CLinkableOneChar* character : m_chars) {
        clicked = clicked || character->clicked;
        hovered = hovered || character->hovered;
        character->clicked = false;
    }
    if (clicked) {
        // Links are disabled before the action runs, so no second click or hover is handled. This
        // also stops the pulses of every link.
        m_layer.DisableLinks();
        m_hovered = false;
        // Copy first: the action may clear the page and with it this link.
        const CAction action = m_action;
        if (action)
            action();
        return;
    }
    // Only a change of state does anything: entering starts the pulse on every character of the
    // link, and leaving ends it on all of them.
    if (!m_hovered && hovered) {
        for (CLinkableOneChar* character : m_chars)
            character->StartHighlight();
        m_hovered = true;
    } else if (m_hovered && !hovered) {
        for (CLinkableOneChar* character : m_chars)
            character->EndHighlight();
        m_hovered = false;
    }
}

CLinkableTextLayer::CLinkableTextLayer(std::shared_ptr<CFontRenderer> fontRenderer,
                                       std::shared_ptr<IGraphicsRenderer> graphics, CTweenManager* tweens)
    : CTextLayer(std::move(fontRenderer), std::move(graphics)), m_tweens(tweens) {}

CLinkableTextLayer::~CLinkableTextLayer() = default;

std::shared_ptr<IDisplayObject> CLinkableTextLayer::Clone(bool copyState) const {
    // The link option is copied, but m_links is not, so the copy holds no links.
    auto copy = std::make_shared<CLinkableTextLayer>(GetFontRenderer(), GetGraphics(), m_tweens);
    if (copyState) {
        copy->CopyTextState(*this);
        copy->m_linkOption = m_linkOption;
    }
    return copy;
}

void CLinkableTextLayer::Update(const CMatrix2D& parent, float parentAlpha) {
    CTextLayer::Update(parent, parentAlpha);
    // A link's action may clear the page: hold the links while they are visited.
    const auto links = m_links;
    for (const auto& link : links)
        link->UpdateLink();
}

void CLinkableTextLayer::ClearPage(const CTweenList& tweens) {
    // Links hold raw pointers to characters owned by the page's lines, so they are dropped before
    // the base clears those lines.
    m_links.clear();
    m_linkOpen = false;
    CTextLayer::ClearPage(tweens);
}

bool CLinkableTextLayer::AddBlock(std::unique_ptr<COneBlock> block) {
    // The pointer is taken before the move, because block is empty afterwards.
    COneBlock* placed = block.get();
    if (CTextLayer::AddBlock(std::move(block)))
        return true;
    // Only when the base returns false are the block's base characters, without its ruby, added to
    // the newest link.
    if (m_linkOpen && !m_links.empty()) {
        for (auto& character : placed->base)
            if (auto* linkable = dynamic_cast<CLinkableOneChar*>(character.get()))
                m_links.back()->AddChar(linkable);
    }
    return false;
}

void CLinkableTextLayer::Layout() {
    // Laying out ends the span of text that a link can collect.
    if (!IsLayoutValid())
        m_linkOpen = false;
    CTextLayer::Layout();
}

std::unique_ptr<CTextLayer::COneChar> CLinkableTextLayer::CreateChar(std::uint16_t code, bool isRuby) {
    auto character = std::make_unique<CLinkableOneChar>();
    FillChar(*character, code, isRuby);
    // Only characters created while a link is open get a highlight cell and its events.
    if (m_linkOpen)
        MakeHighlight(*character, isRuby);
    return character;
}

void CLinkableTextLayer::MakeHighlight(CLinkableOneChar& character, bool isRuby) {
    const CProperty& p = Property();
    // The cell is the advance rounded up, by the line's height for that kind of character. For a
    // base character with size 24, spacemiddle 2 and spacebottom 4, the height is 30 pixels.
    const int width = static_cast<int>(std::ceil(character.advance));
    const int height =
        static_cast<int>(std::ceil(isRuby ? p.rubysize + p.spacetop : p.size + p.spacemiddle + p.spacebottom));
    // A character with no width or height gets no cell. Its HookEvents then does nothing, so it
    // can never be clicked.
    if (width <= 0 || height <= 0)
        return;
    std::shared_ptr<ISurface> surface = CFontRenderer::MakeSurface(GetGraphics().get(), width, height);
    if (!surface)
        return;
    // A white cell drawn in add mode brightens the glyph as its alpha rises toward
    // kHighlightAlpha.
    surface->Fill(0xFFFFFFFFu);
    auto layer = std::make_shared<CImageLayer>(GetGraphics());
    layer->SetSurface(surface);
    // Raised by the spacing above the glyph, so the cell covers that spacing too.
    layer->SetTop(isRuby ? -p.spacetop : -p.spacemiddle);
    layer->SetAlpha(0);
    layer->SetLayerMode(kModeAdd);
    character.highlight = std::move(layer);
    character.tweens = m_tweens;
    character.HookEvents();
}

void CLinkableTextLayer::BeginLink(CAction action) {
    m_linkOpen = false;
    // Each BeginLink starts a new link; the characters that follow go to this last one in m_links.
    m_links.push_back(std::make_shared<COneLink>(*this, std::move(action)));
    m_linkOpen = true;
}

void CLinkableTextLayer::EnableLinks() {
    for (const auto& link : m_links)
        for (CLinkableOneChar* character : link->Chars())
            character->HookEvents();
}

void CLinkableTextLayer::DisableLinks() {
    for (const auto& link : m_links) {
        for (CLinkableOneChar* character : link->Chars()) {
            character->UnhookEvents();
            // Stopping the pulse and zeroing the id leaves no stale tween for a later
            // StartHighlight or EndHighlight. ClearHovered lets the next hover start the highlight
            // again.
            if (m_tweens && character->highlightTween != 0)
                m_tweens->Stop(character->highlightTween);
            character->highlightTween = 0;
        }
        link->ClearHovered();
    }
}

} // namespace velmora
