// The query form: one record of a data group edited in labelled input fields on a grid, with
// pick menus, numeric fields with their range bars, calculated fields that follow the typing,
// buttons that open sub-lists kept inside the record, and the four key buttons. Save stores
// every field's text in the record's Atom of its name (a new record then joins its group);
// cancel stores nothing; closing otherwise asks first.
//
// The record is held as kept (core/record_holds.h) while the form is open: the freeing paths
// that ask refuse it, and one that frees it anyway closes the form, which then stores nothing.
// A new record is the form's own until it is saved; its group is held, and a group freed
// elsewhere closes the form too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/record_holds.h"
#include "forms/query/query_fields.h"
#include "forms/query/query_layout.h"
#include "platform/bitmap.h"
#include "platform/window.h"

namespace taskora {

struct Node;
struct Atom;

// The form's own messages, besides the fields' and buttons' (shell/controls).
constexpr uint32_t kSubListClicked = WM_USER + 7;   // wParam: the field's index
constexpr uint32_t kFormRecordGone = WM_USER + 20;  // the record or group was freed elsewhere
// The commands of the pop-up menu "KYSELY": a key code of the form plus this base (kept clear of
// the frame's commands, which reach the active child).
constexpr int kFormMenuCommandBase = 3000;

// Close modes.
constexpr int kFormClosed = 0, kFormSaved = 1, kFormCancelled = 2;

// What opens a form.
struct QueryFormRequest {
    std::string title;              // "kyselyn otsikko" (Latin-1)
    Node* definition = nullptr;     // the list definition block
    Node* record = nullptr;         // null: a new record
    Node* group = nullptr;          // the data group a new record joins
    WindowHandle list = kNoWindow;  // repainted once a new record has joined
    WindowHandle disposition = kNoWindow;  // closed with the form
};

class SyottoWindow : public Window {
public:
    // Told as the form closes, after a save has stored the texts and before a new record that
    // did not join a group is freed: the field texts and the record can still be read.
    using ClosingListener = std::function<void(SyottoWindow& form, int closeMode)>;

    SyottoWindow(const QueryFormRequest& request, std::vector<FormField> fields, int lineHeight);
    ~SyottoWindow() override;

    long handle(const Message& message) override;
    void setupWindow() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;
    // Closing by the window's close box or the frame asks message 32080 (Yes: as Cancel).
    bool canClose() override;

    const std::vector<FormField>& fields() const { return m_fields; }
    const FormLayout& layout() const { return m_layout; }
    // The control of field index (an input field, or a sub-list field's button), or kNoWindow.
    WindowHandle fieldControl(size_t index) const;
    WindowHandle button(int id) const;
    // What field index shows now (empty for a sub-list button); by name: the first field of it.
    std::string fieldText(size_t index) const;
    std::string fieldTextNamed(const char* latin1Name) const;
    // The record edited: the held record, or the new record until it joins its group.
    Node* record() const;
    bool isNewRecord() const { return m_newRecord != nullptr; }
    int closeMode() const { return m_closeMode; }
    // The field that had the focus last (-1 when none takes it).
    int focusField() const { return m_focus; }
    void setClosingListener(ClosingListener listener) { m_closing = std::move(listener); }

    // The key codes the fields forward and the key buttons send (WM_USER + 6).
    void onKeyCode(uintptr_t code);

private:
    bool onKeyDown(uint32_t key) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onDoubleClick(MouseButton button, Point at, MouseKeys keys) override;
    bool onFocusGained() override;
    bool onCommand(int id) override;
    bool onControlNotify(int id, uint16_t code, WindowHandle control) override;
    bool onDestroy() override;

    Window* frame() const;
    int fieldOfControl(WindowHandle control) const;
    int fieldWithFocus() const;
    void makeControls();
    void focusField(int index);
    void openLongText(int index);
    void openPickMenu(int index);
    void onChoice(int position, int index);
    void openSubList(int index);
    void showPopupMenu(Point at);
    void help();
    // Recomputes what follows from every field whose text changed since the last look (typing,
    // a pick, the long-text editor).
    void catchUp();
    std::vector<std::string> texts() const;
    void setFieldText(size_t index, const std::string& text);
    // Save (1) or cancel (2), then close.
    void finish(int mode);
    void store();
    // The last steps of every close: the listener, the unsaved new record freed, the
    // disposition window closed.
    void complete();
    void onRecordGone();
    void logRecordGone();

    std::vector<FormField> m_fields;
    FormLayout m_layout;
    std::string m_title;
    std::string m_docFile, m_docCaption;
    bool m_hasDocFile = false;
    HeldNode m_record;
    HeldNode m_group;
    Atom* m_newRecord = nullptr;  // owned until it joins the group
    bool m_wasNew = false;
    WindowHandle m_list, m_disposition;
    std::vector<WindowHandle> m_controls;
    std::vector<WindowHandle> m_buttons;
    std::vector<std::string> m_seen;  // the texts the calculations last followed
    int m_focus = -1;
    int m_closeMode = kFormClosed;
    bool m_finished = false;
    Bitmap m_textBitmap, m_menuBitmap;
    ClosingListener m_closing;
};

}  // namespace taskora
