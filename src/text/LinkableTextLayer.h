// A message text layer whose text can hold links: the characters printed between BeginLink and EndLink get a
// highlight cell that pulses while the mouse is over any character of the link, and a click runs the link's action.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "text/TextLayer.h"

namespace velmora {

class CTweenManager;

class CLinkableTextLayer : public CTextLayer {
public:
    using CAction = std::function<void()>;

    class CLinkableOneChar : public COneChar {
    public:
        // Set by the highlight's events; read and cleared by the link.
        bool clicked = false;
        bool hovered = false;
        std::shared_ptr<ILayer> highlight;
        int highlightTween = 0;
        // Highlight tweens run on this manager (none: the highlight jumps to its values).
        CTweenManager* tweens = nullptr;

        ~CLinkableOneChar() override;
        void HookEvents();
        void UnhookEvents();
        void StartHighlight();
        void EndHighlight();
        void OnClick() { clicked = true; }
        void OnRollover() { hovered = true; }
        void OnRollout() { hovered = false; }

        void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
        void OnDraw(const CMatrix2D& world, float alpha, int flags) override;
    };

    class COneLink {
    public:
        COneLink(CLinkableTextLayer& layer, CAction action) : m_layer(layer), m_action(std::move(action)) {}
        // Combines the flags of the characters: a click disables the layer's links and runs the action; entering
        // or leaving the link starts or ends the highlight of every character together.
        void UpdateLink();
        // Adds a character unless it is already part of the link (blocks placed again after a line break).
        void AddChar(CLinkableOneChar* character);
        const std::vector<CLinkableOneChar*>& Chars() const { return m_chars; }
        bool IsHovered() const { return m_hovered; }
        void ClearHovered() { m_hovered = false; }

    private:
        std::vector<CLinkableOneChar*> m_chars; // owned by the layer's lines
        CLinkableTextLayer& m_layer;
        CAction m_action;
        bool m_hovered = false;
    };

    // The period of one rise of the highlight's pulse and the alpha it rises to.
    static constexpr int kHighlightMilliseconds = 500;
    static constexpr float kHighlightAlpha = 0.5f;

    CLinkableTextLayer(std::shared_ptr<CFontRenderer> fontRenderer, std::shared_ptr<IGraphicsRenderer> graphics,
                       CTweenManager* tweens = nullptr);
    ~CLinkableTextLayer() override;

    // With copyState the text is copied as plain characters: links belong to the page they were made on.
    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
    void Update(const CMatrix2D& parent, float parentAlpha) override;
    void ClearPage(const CTweenList& tweens) override;
    [[nodiscard]] bool AddBlock(std::unique_ptr<COneBlock> block) override;
    void Layout() override;
    std::unique_ptr<COneChar> CreateChar(std::uint16_t code, bool isRuby) override;

    virtual bool GetLinkOption() const { return m_linkOption; }
    virtual void SetLinkOption(bool value) { m_linkOption = value; }
    virtual void BeginLink(CAction action);
    virtual void EndLink() { m_linkOpen = false; }
    virtual void EnableLinks();
    virtual void DisableLinks();

    bool IsLinkOpen() const { return m_linkOpen; }
    const std::vector<std::shared_ptr<COneLink>>& Links() const { return m_links; }
    CTweenManager* GetTweenManager() const { return m_tweens; }

private:
    void MakeHighlight(CLinkableOneChar& character, bool isRuby);

    std::vector<std::shared_ptr<COneLink>> m_links;
    bool m_linkOpen = false;
    bool m_linkOption = false;
    CTweenManager* m_tweens;
};

} // namespace velmora
