// The saved form of the layer tree.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "file/Serializer.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// When asked, adds "a_extra" before the other children, so a save from this tree holds a record
// that a tree built without it lacks. "ui.ok" also makes the container "ui", and Commit runs after
// all children are set.
std::shared_ptr<CVelmoraLayer> Tree(bool withExtra) {
    auto root = MakeContainer();
    if (withExtra)
        root->SetChild("a_extra", MakeImageNode(2, 2));
    root->SetChild("bg", MakeImageNode(8, 8));
    root->SetChild("ui.ok", MakeImageNode(2, 2));
    root->Commit();
    return root;
}

// Serializes the whole tree into one buffer.
CMemory Save(const CVelmoraLayer& root) {
    CSerializer writer;
    writer.WriteObject(root);
    return writer.Finish();
}
} // namespace

// Saves a tree with "a_extra" and loads into one without it. The values set on "bg" and the root
// come back, "ui.ok" keeps its hidden state, and its clip, never set, stays zero.
TEST(LayerSave, PropertiesOfEveryNodeComeBackOntoTheRebuiltTree) {
    auto saved = Tree(true);
    saved->SetLeft(-4);
    auto bg = saved->GetChild("bg");
    bg->SetLeft(12.5f);
    bg->SetAlpha(0.25f);
    bg->SetRotate(30);
    bg->SetReverseY(true);
    bg->SetClip(TRect<float>(1, 1, 4, 4));
    bg->SetLayerMode(kModeMultiply);
    bg->SetColorMultiply(0x123456);
    // Node alpha is stored apart from the common alpha, so 0.25 and 0.5 are checked separately.
    std::dynamic_pointer_cast<CVelmoraLayer>(bg)->SetNodeAlpha(0.5f);
    saved->GetChild("ui.ok")->SetVisible(false);
    saved->GetChild("a_extra")->SetTop(99);
    const CMemory bytes = Save(*saved);

    auto loaded = Tree(false); // the extra layer no longer exists: its record is skipped
    CSerializer reader;
    // Attach returns a false value when the buffer is accepted.
    ASSERT_FALSE(reader.Attach(bytes, CSerializer::kModeKeyed));
    reader.ReadObject(*loaded);
    EXPECT_EQ(loaded->GetLeft(), -4);
    const auto lbg = loaded->GetChild("bg");
    EXPECT_EQ(lbg->GetLeft(), 12.5f);
    EXPECT_EQ(lbg->GetAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(lbg->GetRotate(), 30);
    EXPECT_EQ(lbg->GetReverseY(), 1);
    EXPECT_EQ(lbg->GetClip(), TRect<float>(1, 1, 4, 4));
    EXPECT_EQ(lbg->GetLayerMode(), kModeMultiply);
    EXPECT_EQ(lbg->GetColorMultiply(), 0x123456);
    EXPECT_EQ(std::dynamic_pointer_cast<CVelmoraLayer>(lbg)->GetNodeAlpha(), 0.5f);
    EXPECT_EQ(loaded->GetChild("ui.ok")->GetVisible(), 0);
    EXPECT_TRUE(loaded->GetChild("ui.ok")->GetClip().IsZero());
}

TEST(LayerSave, TruncatedSaveLeavesTheTreeUsable) {
    auto saved = Tree(true);
    saved->GetChild("bg")->SetLeft(3);
    const CMemory bytes = Save(*saved);
    // Tries prefixes of the save at every seventh length. A prefix that Attach rejects is skipped,
    // and any accepted one must still leave the child "bg" in place after ReadObject.
    for (std::size_t length = 0; length < bytes.Size(); length += 7) {
        auto loaded = Tree(true);
        CSerializer reader;
        if (reader.Attach(bytes.Slice(0, length), CSerializer::kModeKeyed))
            continue;
        reader.ReadObject(*loaded);
        EXPECT_TRUE(loaded->GetChild("bg"));
    }
}
