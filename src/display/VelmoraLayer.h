// The engine's layer-tree node: a layer set with node alpha, attached video and tweens, single-page mode,
// drag suspension, recursive event enabling and collection of descendants by dotted path.
#pragma once

#include <map>
#include <set>
#include <string>

#include "display/LayerSet.h"
#include "file/Serializable.h"

namespace velmora {

// What a node needs of the engine: the tween manager's stop and finish by id.
class ILayerHost {
public:
    virtual ~ILayerHost() = default;
    virtual bool IsTweenRunning(int id) const = 0;
    // Stops where it is: no end value, no end handler.
    virtual void StopTween(int id) = 0;
    // Applies the end value and runs the end handler.
    virtual void FinishTween(int id) = 0;
};

// What a node needs of a video shown on it.
class IAttachedVideo {
public:
    virtual ~IAttachedVideo() = default;
    virtual bool IsPlaying() const = 0;
    virtual void Advance() = 0;
};

using CLayerParameters = std::map<std::string, std::string>;
using CCollectedLayers = std::map<std::string, std::shared_ptr<CLayerSet>>;

// Saved form: the shown page's properties, the node alpha and, per child name, the child's saved form. Loading
// applies them to the nodes that exist by then (the layer tags rebuild the tree first); unknown names are skipped.
class CVelmoraLayer : public CLayerSet, public ISerializable {
public:
    CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, ILayerHost* host);
    CVelmoraLayer(std::shared_ptr<IGraphicsRenderer> renderer, ILayerHost* host,
                  std::shared_ptr<IDisplayObject> object);

    // A playing video changes the picture every frame, so the scene is composed again.
    void Update(const CMatrix2D& parent, float parentAlpha) override;
    // With a video attached, either page's drawing first brings the video to the current time.
    void Draw(const CMatrix2D& parent, float parentAlpha) override;
    void DrawEditPage(const CMatrix2D& m, float alpha) override;
    // A playing video changes the picture without any property changing.
    void UpdateEditPage(const CMatrix2D& m, float alpha) override;
    bool HasChangedChildren(bool editPage) const override;
    void SetEventEnabled(int kind, bool value) override;
    std::shared_ptr<IDisplayObject> GetEditObject() override;

    // Every descendant of the node at path (this node when empty) under prefix + its dotted path below it.
    void CollectLayers(const std::string& path, CCollectedLayers& out, const std::string& prefix) const;
    void CollectAllLayers(const std::string& path, CCollectedLayers& out) const { CollectLayers(path, out, ""); }
    // The common property parameters (left, top, alpha, ... visible) applied to the edit page object.
    void ApplyProperties(const CLayerParameters& parameters);
    void AttachTween(int id) { m_tweens.insert(id); }
    void StopTweens();
    void FinishTweens();
    bool IsBusy() const { return m_video && m_video->IsPlaying(); }
    void SuspendDrag(bool suspend);

    float GetNodeAlpha() const { return m_nodeAlpha; }
    void SetNodeAlpha(float alpha) { m_nodeAlpha = alpha; }
    void SetSinglePage(bool single) { m_singlePage = single ? 1 : 0; }
    bool IsSinglePage() const { return m_singlePage != 0; }
    void AttachVideo(std::shared_ptr<IAttachedVideo> video) { m_video = std::move(video); }
    const std::shared_ptr<IAttachedVideo>& GetVideo() const { return m_video; }
    const std::set<int>& GetTweens() const { return m_tweens; }
    ILayerHost* GetHost() const { return m_host; }

    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;

protected:
    std::shared_ptr<CLayerSet> MakeContainer() const override;
    std::shared_ptr<CLayerSet> MakeCopy() const override;

private:
    float m_nodeAlpha = 1.0f;
    ILayerHost* m_host;
    std::shared_ptr<IAttachedVideo> m_video;
    std::uint8_t m_singlePage = 0;
    std::set<int> m_tweens;
    std::uint8_t m_dragSuspended[2] = {0, 0};
};

} // namespace velmora
