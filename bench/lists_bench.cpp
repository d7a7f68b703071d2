// A list window on a group of 100,000 customer records: opening it with its first paint,
// End, and a search that finds the last record; and sorting the group by "ascii", "number"
// and "pvm", with the list's walk itself on smaller groups as the reference it replaces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/dates.h"
#include "core/definition_reader.h"
#include "core/error_log.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/numbers.h"
#include "core/tree_queries.h"
#include "forms/lists/list_opening.h"
#include "forms/lists/list_sort.h"
#include "forms/lists/lista_window.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "shell/controls/my_edit_window.h"
#include "shell/dispatcher.h"

namespace taskora {
namespace {

// Group finds this block by its list name, "asiakkaat", and its datatieto names the same "asiakas"
// group that customersText fills. The numero and käynti fields have no column here; the sorting
// benchmarks alone use them.
const char* kDefinition =
    "resource {\n listan nimi = \"asiakkaat\"\n listan otsikko = \"Asiakkaat\"\n datatieto = \"asiakas\"\n"
    " otsikko#lista {\n  nimi = \"sukunimi\"\n  pituus = \"16\"\n }\n"
    " otsikko#lista {\n  nimi = \"etunimi\"\n  pituus = \"10\"\n }\n"
    " otsikko#lista {\n  nimi = \"kaupunki\"\n  pituus = \"12\"\n }\n"
    " haku#lista {\n  nimi = \"sukunimi\"\n }\n"
    " haku#lista {\n  nimi = \"kaupunki\"\n }\n}\n";

// count customers with a name, a city, a number and a visit date each; the last one's
// surname is found nowhere else.
std::string customersText(int count) {
    // The fixed seed repeats the same sequence of draws in each run, so times from different runs
    // concern comparable records.
    std::mt19937 random(7);
    const char* cities[] = {"Oulu", "Turku", "Kuopio", "Lahti", "Pori"};
    std::string text;
    // A record takes at most 117 bytes, so 130 for each lets the text grow without being moved.
    text.reserve(static_cast<size_t>(count) * 130);
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        // Surnames are drawn from 50,000 values, so a group of 100,000 has many equal ones.
        // "Viimeinen" cannot be drawn, which makes a search for it pass every other record first.
        text += "asiakas {\n sukunimi = \"" + (last ? std::string("Viimeinen") : "Nimi" + std::to_string(random() % 50000)) +
                "\"\n etunimi = \"Aapo\"\n kaupunki = \"" + cities[random() % 5] + "\"\n numero = \"" +
                std::to_string(random() % 100000) + "\"\n käynti = \"" + std::to_string(1 + random() % 28) + "." +
                std::to_string(1 + random() % 12) + "." + std::to_string(1990 + random() % 30) + "\"\n}\n";
    }
    return text;
}

// Sets up the application state for one benchmark: a fresh tree with the list definition and its
// records. The state is the shared App(), so two Groups must not be alive at once, and windows
// opened on a Group have to be destroyed before it, as both pointers lead into the tree that its
// destructor frees.
class Group {
public:
    explicit Group(int count) {
        test::StartTestPlatform();
        // The old tree is released while DefinitionRoot still leads to it, and the fields below
        // are set after the reset so that it cannot undo them.
        ReleaseChain(App().DefinitionRoot);
        ResetAppContext();
        App().WorkDir = m_workDir;
        App().CaptionSuffix = m_caption;
        UseErrorLog("");
        const std::string text = std::string(kDefinition) + customersText(count);
        (void)ReadDefinitionText(text.data(), text.size(), 0);
        // Both lookups need the text to have been read, since they search the tree it was filed
        // into.
        m_definition = FindListDefinition("asiakkaat");
        m_group = FindMole(Intern("asiakas"), App().DefinitionRoot);
    }
    // The result is stored back so that DefinitionRoot does not keep pointing at freed nodes,
    // which the next Group would release again.
    ~Group() { App().DefinitionRoot = ReleaseChain(App().DefinitionRoot); }
    Node* definition() const { return m_definition; }
    Mole* group() const { return m_group; }
    ListaWindow* open() const {
        const WindowHandle h = OpenListWindow(kNoWindow, kNoWindow, "Asiakkaat", m_definition, m_group, false);
        // Paints at once instead of leaving the paint to the message loop, so that a caller's
        // timing includes it. The caller destroys the window.
        UpdateWindow(h);
        return dynamic_cast<ListaWindow*>(WindowFromHandle(h));
    }

private:
    Node* m_definition = nullptr;
    Mole* m_group = nullptr;
    char m_workDir[512] = {};
    char m_caption[512] = {};
};

void BM_ListOpenAndFirstPaint(benchmark::State& state) {
    Group g(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ListaWindow* w = g.open();
        benchmark::DoNotOptimize(w);
        state.PauseTiming();
        // Closing the window and handling the messages left over stay outside the time, and each
        // round starts with no list open.
        DestroyWindow(w->hwnd());
        test::RunUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListOpenAndFirstPaint)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListEnd(benchmark::State& state) {
    Group g(static_cast<int>(state.range(0)));
    ListaWindow* w = g.open();
    for (auto _ : state) {
        state.PauseTiming();
        // The way back to the start is painted before timing resumes; otherwise END would also pay
        // for that paint.
        test::SendKey(w->hwnd(), VK_HOME);
        test::SendKey(w->hwnd(), VK_HOME);
        UpdateWindow(w->hwnd());
        state.ResumeTiming();
        test::SendKey(w->hwnd(), VK_END);
        UpdateWindow(w->hwnd());
    }
    // Records count from 0, so 100,000 of them end at 99,999. The check follows the loop and looks
    // at the last round alone.
    if (w->scroll().selectedRecord() != state.range(0) - 1) state.SkipWithError("End did not reach the last record");
    DestroyWindow(w->hwnd());
    test::RunUntilIdle();
}
BENCHMARK(BM_ListEnd)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListSearchFindsTheLast(benchmark::State& state) {
    Group g(static_cast<int>(state.range(0)));
    ListaWindow* w = g.open();
    auto* field = dynamic_cast<MyEditWindow*>(WindowFromHandle(w->searchField()));
    // Set once: the text stays in the field, and each round only repeats the search with F5.
    field->setText("Viimeinen");
    for (auto _ : state) {
        state.PauseTiming();
        // The list takes the focus for going back to the start and the search field gets it again
        // before F5, both untimed.
        SetFocus(w->hwnd());
        test::SendKey(w->hwnd(), VK_HOME);
        test::SendKey(w->hwnd(), VK_HOME);
        UpdateWindow(w->hwnd());
        SetFocus(w->searchField());
        state.ResumeTiming();
        test::SendKey(w->searchField(), VK_F5);
        UpdateWindow(w->hwnd());
    }
    if (w->scroll().first != state.range(0) - 1) state.SkipWithError("the search did not find the last record");
    DestroyWindow(w->hwnd());
    test::RunUntilIdle();
}
BENCHMARK(BM_ListSearchFindsTheLast)->Arg(100000)->Unit(benchmark::kMillisecond);

// Must agree with typeOf, as the same index picks the field here and the way of comparing it
// there: 1 gives "numero" compared as numbers.
const char* fieldOf(int type) { return type == 0 ? "sukunimi" : type == 1 ? "numero" : "käynti"; }
SortType typeOf(int type) { return type == 0 ? SortType::kAscii : type == 1 ? SortType::kNumber : SortType::kDate; }

// Puts the group's records back in a shuffled order.
void shuffle(Mole* group, std::mt19937& random) {
    // The pointers are gathered first because relinking overwrites the next fields the walk
    // follows. No record is copied or freed. The final null closes the chain, which could
    // otherwise run in a circle through the last record's old link.
    std::vector<Node*> records;
    for (Node* r = AtomsOf(group); r; r = r->next) records.push_back(r);
    std::shuffle(records.begin(), records.end(), random);
    Node** link = &group->atoms;
    for (Node* r : records) {
        *link = r;
        link = &r->next;
    }
    *link = nullptr;
}

// range(0): records; range(1): 0 "ascii" (surnames), 1 "number", 2 "pvm".
void BM_SortRecords(benchmark::State& state) {
    Group g(static_cast<int>(state.range(0)));
    std::mt19937 random(11);
    const NameId field = Intern(fieldOf(static_cast<int>(state.range(1))));
    for (auto _ : state) {
        state.PauseTiming();
        shuffle(g.group(), random);
        state.ResumeTiming();
        // Takes the address of the head, since sorting may put another record first.
        SortRecords(&g.group()->atoms, field, typeOf(static_cast<int>(state.range(1))));
    }
    state.SetItemsProcessed(state.range(0) * static_cast<int64_t>(state.iterations()));
}
// The 4,000-record runs match the sizes of BM_SortLiteralWalk, so the two can be compared
// directly.
BENCHMARK(BM_SortRecords)
    ->Args({100000, 0})->Args({100000, 1})->Args({100000, 2})
    ->Args({4000, 0})->Args({4000, 1})->Args({4000, 2})
    ->Unit(benchmark::kMillisecond);

// The walk as the list states it: every moved record is inserted from the head, and every
// comparison reads the value again (a date parsed each time).
struct LiteralWalk {
    NameId field;
    SortType type;
    // Null means that the record lacks the field, "" that the field is there without a value; run
    // treats the two differently.
    const char* value(Node* r) const {
        for (Node* c = static_cast<Atom*>(r)->children; c; c = c->next)
            if (static_cast<Atom*>(c)->name == field) return static_cast<Atom*>(c)->value ? static_cast<Atom*>(c)->value : "";
        return nullptr;
    }
    double number(const char* v) const {
        if (type == SortType::kNumber) return ParseNumber(v);
        DateRecord d;
        ParseDateText(v, d);
        return ValueOfDate(d);
    }
    // Strictly less, so equal values never count as out of order.
    bool less(const char* a, const char* b) const {
        return type == SortType::kAscii ? std::strcmp(a, b) < 0 : number(a) < number(b);
    }
    // Sorts by insertion, with kept as the last record left in place. For 5, 3, 4: 5 is kept, 3
    // goes before it, then 4 passes 3 and stops at 5, giving 3, 4, 5.
    void run(Node** head) const {
        Node* kept = nullptr;
        Node** keptLink = head;
        for (Node* cur = *head; cur;) {
            // Read before cur is moved, because the insertion overwrites cur->next.
            Node* next = cur->next;
            const char* v = value(cur);
            const char* k = kept ? value(kept) : nullptr;
            // A record without the field stays where it is and becomes kept, so the record after
            // it also stays, whatever its value.
            if (!v || !k || !less(v, k)) {
                kept = cur;
                keptLink = &cur->next;
                cur = next;
                continue;
            }
            *keptLink = next;  // cur follows the last kept record
            // Passes smaller and equal values, so equal records keep their order, and stops at a
            // larger value or at a record without the field.
            Node** link = head;
            while (*link && value(*link) && !less(v, value(*link))) link = &(*link)->next;
            cur->next = *link;
            *link = cur;
            if (keptLink == link) keptLink = &cur->next;
            cur = next;
        }
    }
};

// Shuffled records cost about n * n / 4 steps: some 4 million for 4,000 records but 2.5 billion
// for 100,000, hence the small groups.
void BM_SortLiteralWalk(benchmark::State& state) {
    Group g(static_cast<int>(state.range(0)));
    std::mt19937 random(11);
    const LiteralWalk walk{Intern(fieldOf(static_cast<int>(state.range(1)))), typeOf(static_cast<int>(state.range(1)))};
    for (auto _ : state) {
        state.PauseTiming();
        shuffle(g.group(), random);
        state.ResumeTiming();
        walk.run(&g.group()->atoms);
    }
    state.SetItemsProcessed(state.range(0) * static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SortLiteralWalk)->Args({4000, 0})->Args({4000, 1})->Args({4000, 2})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace taskora
