// The help document window: a page of flowing text read from a document file, scrolled with
// the keyboard (Page Up / Down, the arrows, Home, End) and closed by any other key.
#pragma once

#include <memory>
#include <string>

#include "platform/scroller.h"
#include "platform/window.h"
#include "shell/help/help_document.h"
#include "shell/help/help_layout.h"

namespace taskora {

class HelpWindow : public Window {
public:
    // Reads fileName at once (null: nothing is read and the window stays empty).
    explicit HelpWindow(const char* fileName);
    ~HelpWindow() override;

    void setupWindow() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

    const std::string& fileName() const { return m_fileName; }
    const Node* document() const { return m_document; }
    HelpSource source() const { return m_source; }
    const Scroller* scroller() const { return m_scroller.get(); }
    // The layout the last paint drew from (tests read it).
    const HelpLayout& layout() const { return m_layout; }

private:
    bool onKeyDown(uint32_t virtualKey) override;
    bool onVScroll(int code, int position, WindowHandle control) override;
    bool onSize(uintptr_t kind, Size client) override;
    bool onDestroy() override;
    void freeDocument();

    std::string m_fileName;
    Node* m_document = nullptr;
    HelpSource m_source = HelpSource::kDefaultInMemory;
    std::unique_ptr<Scroller> m_scroller;
    HelpLayout m_layout;
    Size m_laidOutFor{-1, -1};  // the client size m_layout was made for
};

// Opens the help window on fileName as an MDI child of parent (the frame), titled caption
// (null: no caption), at the frame's top left over three quarters of its client area.
// Yields its handle, or kNoWindow when it could not be made.
WindowHandle OpenHelpDocument(WindowHandle parent, const char* caption, const char* fileName);

}  // namespace taskora
