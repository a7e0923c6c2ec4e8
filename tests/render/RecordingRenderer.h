// A renderer for tests of the screen: it draws nothing and writes what it is asked to do into a log. Images are
// named by their surface ("draw NAME"); it stands in for a real renderer only so that the screen's own decisions
// can be observed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/IGraphicsRenderer.h"
#include "render/ImageDraw.h"
#include "render/Surface.h"

namespace velmora::test {

class CRecordingRenderer : public IGraphicsRenderer {
public:
    CRecordingRenderer(int width, int height) : m_width(width), m_height(height) {}

    bool Init(IPlatformWindow*) override { return failInit; }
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
    void DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>&) override {
        const auto name = m_names.find(image.surface.get());
        log.push_back("draw " + (name == m_names.end() ? std::string("image") : name->second));
        m_clearPending = false;
    }
    std::shared_ptr<ISurface> CreateSurface() override {
        ++surfacesMade;
        return std::make_shared<CSurface>();
    }
    void Resize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    // Draws of images of this surface are logged under `name`.
    void Name(const std::shared_ptr<ISurface>& surface, std::string name) { m_names[surface.get()] = std::move(name); }

    std::vector<std::string> log;
    bool failInit = false;
    int surfacesMade = 0;

private:
    int m_width;
    int m_height;
    bool m_clearPending = false;
    std::shared_ptr<ISurface> m_target;
    std::map<const ISurface*, std::string> m_names;
};

} // namespace velmora::test
