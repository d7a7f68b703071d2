// A fresh run for the print page tests: definitions and records read from text into the
// main tree, records found by the group they stand in, and device contexts whose drawing is
// recorded.
#pragma once

#include <memory>
#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/draw_recording.h"
#include "tests/support/shell/shell_support.h"

namespace taskora::test {

class PrintPageTest : public ShellTest {
protected:
    // The first block of the top-level group (a UTF-8 name), or null.
    Node* top(const char* utf8Group) { return AtomsOf(FindMole(Intern(L1(utf8Group).c_str()), App().DefinitionRoot)); }

    // A memory context of width x height pixels that records what it draws.
    DeviceContext& memoryContext(int width, int height) {
        m_bitmap = Bitmap(width, height);
        m_dc = CreateMemoryDC(m_bitmap);
        m_dc->setRecording(&m_drawn);
        return *m_dc;
    }
    const DrawRecording& drawn() const { return m_drawn; }

    Bitmap m_bitmap;
    std::unique_ptr<DeviceContext> m_dc;
    DrawRecording m_drawn;
};

}  // namespace taskora::test
