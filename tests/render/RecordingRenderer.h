// A renderer for tests of the screen: it draws nothing and writes what it is asked to do into a log.
// It stands in for a real renderer only so that the screen's own decisions can be observed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/ImageLayer.h"
#include "render/IGraphicsRenderer.h"
#include "render/Surface.h"

namespace velmora::test {

class CRecordingRenderer;

class CRecordingLayer : public CImageLayer {
public:
    CRecordingLayer(CRecordingRenderer* renderer, std::string name) : m_renderer(renderer), m_name(std::move(name)) {}
    std::shared_ptr<IDisplayObject> Clone(bool copyState) const override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

private:
    CRecordingRenderer* m_renderer;

public:
    std::string m_name;
};

class CRecordingRenderer : public IGraphicsRenderer {
public:
    CRecordingRenderer(int width, int height) : m_width(width), m_height(height) {}

    bool Init(IWindow*) override { return failInit; }
    void BeginFrame() override { log.push_back("begin"); }
    void EndFrame() override { log.push_back("end"); }
    void ClearTarget() override { log.push_back("clear"); }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    std::shared_ptr<ISurface> GetRenderTarget() const override { return m_target; }
    void SetRenderTarget(const std::shared_ptr<ISurface>& surface) override {
        m_target = surface;
        log.push_back(surface ? "target surface" : "target window");
    }
    void CaptureScreen(ISurface&) override {}
    bool GetClearPending() const override { return m_clearPending; }
    void SetClearPending(bool pending) override { m_clearPending = pending; }
    std::shared_ptr<ILayer> CreateLayer() override {
        return std::make_shared<CRecordingLayer>(this, "layer" + std::to_string(m_layers++));
    }
    std::shared_ptr<ISurface> CreateSurface() override {
        ++surfacesMade;
        return std::make_shared<CSurface>();
    }
    void Resize(int width, int height) {
        m_width = width;
        m_height = height;
    }

    std::vector<std::string> log;
    bool failInit = false;
    int surfacesMade = 0;

private:
    int m_width;
    int m_height;
    int m_layers = 0;
    bool m_clearPending = false;
    std::shared_ptr<ISurface> m_target;
};

inline std::shared_ptr<IDisplayObject> CRecordingLayer::Clone(bool copyState) const {
    auto copy = std::make_shared<CRecordingLayer>(m_renderer, m_name);
    if (copyState)
        copy->CopyLayerState(*this);
    return copy;
}

inline void CRecordingLayer::OnDraw(const CMatrix2D&, float, int) {
    m_renderer->log.push_back("draw " + m_name);
    m_renderer->SetClearPending(false);
}

} // namespace velmora::test
