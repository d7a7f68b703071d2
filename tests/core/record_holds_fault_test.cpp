// Every way the core frees nodes, against a hold on every node of a small customer tree in
// turn: the holder must be told exactly once, while the node is still whole, and the hold
// must be gone afterwards. A route that frees without telling leaves a window on freed
// memory; under the sanitizers the holder's look at the node also shows that it was told
// before the node's block went back.
#include "core/record_holds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "core/type_descriptors.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

const char kCustomers[] =
    "asiakas {\r\n tunnus = \"1\"\r\n nimi = \"Aalto\"\r\n kysely {\r\n vastaus = \"3\"\r\n }\r\n"
    " kysely {\r\n vastaus = \"4\"\r\n }\r\n}\r\n"
    "irrallinen = \"arvo\"\r\n"
    "asiakas {\r\n tunnus = \"2\"\r\n nimi = \"Berg\"\r\n}\r\n";

// What a holder saw of the node it was told about.
struct Told {
    Node* node;
    Node* replacement;
    int16_t type;
    NameId name;
};

NameId nameOf(const Node* node) {
    if (const Atom* atom = NodeAs<Atom>(node)) return atom->name;
    if (const Mole* mole = NodeAs<Mole>(node)) return mole->name;
    return 0;
}

class Recorder : public RecordHolder {
public:
    std::vector<Told> told;
    void recordGoing(Node* node, Node* replacement) override {
        // Reading the node here is what a window does when it looks at what it is losing.
        told.push_back({node, replacement, node->type, nameOf(node)});
    }
};

// Every node of list and under it, in no particular order, Mole Atoms included.
void collect(Node* list, std::vector<Node*>& out) {
    for (Node* node = list; node; node = node->next) {
        const nodes::TypeLayout* layout = nodes::LayoutOf(node->type);
        if (!layout) return;
        out.push_back(node);
        for (int i = 0; i < layout->pairCount; ++i) {
            const nodes::PairField& f = layout->pairs[i];
            if (f.kind == nodes::PairKind::kList || f.kind == nodes::PairKind::kRunTimeList)
                collect(static_cast<Node*>(nodes::PointerOf(node, f)), out);
        }
    }
}

// The list *head that node stands in, looked for under list.
Node** listHolding(Node** head, Node* node) {
    for (Node** link = head; *link; link = &(*link)->next) {
        if (*link == node) return head;
        const nodes::TypeLayout* layout = nodes::LayoutOf((*link)->type);
        for (int i = 0; layout && i < layout->pairCount; ++i) {
            const nodes::PairField& f = layout->pairs[i];
            if (f.kind != nodes::PairKind::kList && f.kind != nodes::PairKind::kRunTimeList) continue;
            auto** inner = reinterpret_cast<Node**>(&nodes::PointerOf(*link, f));
            if (Node** found = listHolding(inner, node)) return found;
        }
    }
    return nullptr;
}

Node* customerTree() {
    return MergeIntoTree(ReadDefinitionTextList(kCustomers, sizeof kCustomers - 1, 0), nullptr);
}

Mole* customersIn(Node* tree) { return FindMole(Intern("asiakas"), tree); }

class RecordHoldsFaultTest : public test::ScratchDirTest {
public:
    void SetUp() override {
        ScratchDirTest::SetUp();
        std::filesystem::create_directory("data");
        ResetAppContext();
    }
    void TearDown() override {
        cleanUp();
        ScratchDirTest::TearDown();
    }
    void cleanUp() {
        AppContext& app = App();
        app.DefinitionRoot = ReleaseChain(app.DefinitionRoot);
        app.StoreImage = ReleaseImageBuffer(static_cast<ImageBuffer*>(app.StoreImage));
        m_image = ReleaseImageBuffer(m_image);
        m_loaded = nullptr;
        ResetAppContext();
    }

    // The customer tree as the main tree, written to the store once so that its Atoms come
    // back from store files (owned = 0 nodes in image buffers).
    void storedTree() {
        App().DefinitionRoot = customerTree();
        ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);
        ASSERT_NE(AtomsOf(customersIn(App().DefinitionRoot)), nullptr);
    }

    // The customer records built from their image (as a store file holds them), outside
    // the main tree.
    Node* imageTree() {
        Node* tree = customerTree();
        Node* records = customersIn(tree)->atoms;
        MemoryImageSink sink;
        sink.bytes.assign(kStoreBannerSize, 'B');
        App().ImageCursor = kStoreBannerSize;
        MeasureChain(records);
        EXPECT_EQ(WriteChain(sink, records), 1);
        ReleaseChain(tree);
        m_image = CreateImageBuffer(uint32_t(sink.bytes.size()), kTagMoleImage);
        std::copy(sink.bytes.begin(), sink.bytes.end(), m_image->bytes);
        m_loaded = LoadImageChain(m_image, kStoreBannerSize);
        EXPECT_NE(m_loaded, nullptr);
        return m_loaded;
    }

    ImageBuffer* m_image = nullptr;
    Node* m_loaded = nullptr;
};

TEST_F(RecordHoldsFaultTest, EveryReleaseRouteTellsTheHolderOfEveryNodeOnceWhileItIsWhole) {
    struct Route {
        const char* what;
        std::function<Node*(RecordHoldsFaultTest&)> prepare;  // yields the list whose nodes are held in turn
        std::function<void(RecordHoldsFaultTest&, Node* target)> release;
    };
    auto mainTree = [](RecordHoldsFaultTest&) { return App().DefinitionRoot = customerTree(); };
    auto imageTree = [](RecordHoldsFaultTest& t) { return t.imageTree(); };
    auto storedAtoms = [](RecordHoldsFaultTest& t) {
        t.storedTree();
        return customersIn(App().DefinitionRoot)->atoms;
    };
    const Route routes[] = {
        {"the whole tree by ReleaseChain", mainTree,
         [](RecordHoldsFaultTest&, Node*) { App().DefinitionRoot = ReleaseChain(App().DefinitionRoot); }},
        {"the top-level node holding it, by its type's own release", mainTree,
         [](RecordHoldsFaultTest&, Node* target) {
             Node* top = App().DefinitionRoot;
             while (top) {
                 std::vector<Node*> under;
                 Node* next = top->next;
                 top->next = nullptr;
                 collect(top, under);
                 top->next = next;
                 if (std::find(under.begin(), under.end(), target) != under.end()) break;
                 top = next;
             }
             ASSERT_NE(top, nullptr);
             Node** link = &App().DefinitionRoot;
             while (*link != top) link = &(*link)->next;
             *link = top->next;
             top->next = nullptr;
             DescriptorOf(top->type)->release(top);
         }},
        {"the node alone, unlinked from its own list without asking", mainTree,
         [](RecordHoldsFaultTest&, Node* target) {
             Node** link = listHolding(&App().DefinitionRoot, target);
             ASSERT_NE(link, nullptr);
             while (*link != target) link = &(*link)->next;
             *link = target->next;
             target->next = nullptr;
             ReleaseChain(target);
         }},
        {"nodes of an image: their lists, then the image", imageTree,
         [](RecordHoldsFaultTest& t, Node*) {
             t.m_loaded = ReleaseChain(t.m_loaded);
             t.m_image = ReleaseImageBuffer(t.m_image);
         }},
        {"nodes of an image: the image alone, its lists never walked", imageTree,
         [](RecordHoldsFaultTest& t, Node*) {
             t.m_image = ReleaseImageBuffer(t.m_image);
             t.m_loaded = nullptr;
         }},
        {"a stored Mole's Atoms given up when the tree is saved", storedAtoms,
         [](RecordHoldsFaultTest&, Node*) { EXPECT_EQ(SaveTree(nullptr, App().DefinitionRoot), 1); }},
        {"a stored Mole's Atoms read again from its store file", storedAtoms,
         [](RecordHoldsFaultTest&, Node*) { EXPECT_EQ(LoadMoleAtoms(customersIn(App().DefinitionRoot)), 1); }},
        {"the main tree replaced from the database",
         [](RecordHoldsFaultTest& t) {
             t.storedTree();
             return App().DefinitionRoot;
         },
         [](RecordHoldsFaultTest&, Node*) { EXPECT_EQ(LoadDatabase(), 1); }},
    };
    Atom* bystander = static_cast<Atom*>(CreateNode(kTypeAtom, 1010));
    for (const Route& route : routes) {
        for (HoldKind kind : {HoldKind::kWatch, HoldKind::kKeep}) {
            size_t count = 1;
            for (size_t index = 0; index < count; ++index) {
                SCOPED_TRACE(testing::Message() << route.what << ", node " << index << (kind == HoldKind::kKeep ? ", kept" : ""));
                std::vector<Node*> nodes;
                collect(route.prepare(*this), nodes);
                count = nodes.size();
                ASSERT_GT(count, index);
                Node* target = nodes[index];
                const int16_t type = target->type;
                const NameId name = nameOf(target);
                Recorder holder, other;
                ASSERT_EQ(HoldRecord(target, &holder, kind), 1);
                ASSERT_EQ(HoldRecord(bystander, &other, kind), 1);

                route.release(*this, target);

                ASSERT_EQ(holder.told.size(), 1u);
                EXPECT_EQ(holder.told[0].node, target);
                EXPECT_EQ(holder.told[0].replacement, nullptr);
                EXPECT_EQ(holder.told[0].type, type) << "told after the node was taken apart";
                EXPECT_EQ(holder.told[0].name, name);
                EXPECT_TRUE(other.told.empty());
                EXPECT_EQ(HoldCount(), 1u) << "only the bystander's hold is left";
                cleanUp();
            }
            EXPECT_GE(count, 7u) << route.what;
        }
    }
    EXPECT_EQ(HoldCount(), 0u);
    ReleaseChain(bystander);
}

}  // namespace
}  // namespace taskora
