// Push buttons, edit controls, static texts, group boxes, combo boxes and scroll-bar
// controls on their Qt widgets, and the pop-up window's frame.
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

#include "platform/controls.h"
#include "platform/application.h"
#include "platform/qt/internal.h"

namespace taskora {

// Puts Qt widgets behind the control objects and turns the controls' calls into calls on those
// widgets. MakeControlWidget picks the widget from the object's class; later calls find it again
// through OuterWidgetOf and a cast, so a control without a widget of the expected kind returns an
// empty result and ignores changes. Multi-line text has CR LF line ends outside and LF inside, and
// its limit is counted the outside way. MakePopupWidget stands apart and ties a pop-up to the main
// window.
QWidget* MakeScrollBarWidget(ScrollBarControl* control, QWidget* parent, WindowHandle self, WindowHandle notify);

namespace {

// A multi-line edit that keeps to a text limit, counted as EditControl::text() counts
// (a line break is CR LF, two). Everything that comes in passes through one of these:
// typing, the input method (composed characters), and pastes and drops.
class LimitedTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = std::max(0, limit); }

    // What of text fits in place of the selection.
    QString fitting(const QString& text) const {
        if (m_limit <= 0) return text;
        // The selection is going to be replaced, so its length is given back. With a limit of 10,
        // the text "ab", a break and "cd" counts 6; with "cd" selected the room is 10 - (6 - 2) =
        // 6.
        int room = m_limit - (lengthOf(document()->toPlainText()) - lengthOf(textCursor().selectedText()));
        QString out;
        for (QChar c : text) {
            room -= isBreak(c) ? 2 : 1;
            // Stops at the first character that does not fit, so a break is never half counted:
            // with room for 2, "x", a break and "y" yields just "x".
            if (room < 0) break;
            out += c;
        }
        return out;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        QString typed = typedBy(e);
        // The key is swallowed rather than passed on, so that a parent widget does not act on a
        // character the full edit refused.
        if (!typed.isEmpty() && fitting(typed) != typed) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    void inputMethodEvent(QInputMethodEvent* e) override {
        QString commit = fitting(e->commitString());
        if (commit == e->commitString()) {
            QPlainTextEdit::inputMethodEvent(e);
            return;
        }
        // The event is rebuilt with the shortened commit string; the preedit text, attributes and
        // replacement range are carried over so that the composition itself goes on as before.
        QInputMethodEvent cut(e->preeditString(), e->attributes());
        cut.setCommitString(commit, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
    }

    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText()) return;
        QString text = fitting(source->text());
        if (!text.isEmpty()) textCursor().insertText(text);
    }

private:
    // QTextCursor::selectedText() gives line breaks as paragraph separators while toPlainText()
    // gives line feeds, so both must count as a break for the subtraction in fitting() to come out
    // right.
    static bool isBreak(QChar c) { return c == '\n' || c == QChar::ParagraphSeparator; }

    static int lengthOf(const QString& text) {
        int n = 0;
        for (QChar c : text) n += isBreak(c) ? 2 : 1;
        return n;
    }

    // The characters a key press types; empty for keys that type nothing or edit.
    static QString typedBy(const QKeyEvent* e) {
        // Return's own text is a control character that the last test here would drop, so it is
        // reported as a line feed and charged as two characters.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return QStringLiteral("\n");
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return {};
        QString t = e->text();
        return !t.isEmpty() && (t.at(0) >= QChar(' ') || t.at(0) == '\t') ? t : QString();
    }

    int m_limit = 0;
};

QPlainTextEdit* plainOf(const Window* w) {
    return qobject_cast<QPlainTextEdit*>(OuterWidgetOf(w));
}

QLineEdit* lineOf(const Window* w) { return qobject_cast<QLineEdit*>(OuterWidgetOf(w)); }

// Programs keep CR LF line ends; the editor keeps LF.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A label shows its mnemonic marks as Windows did: "&P" underlines nothing here, "&&" is '&'.
QString labelText(const std::string& text) {
    QString out;
    QString t = toQt(text);
    for (int i = 0; i < t.size(); ++i) {
        // Skips the mark and copies whatever follows it, so "R&&D &Plan" becomes "R&D Plan". A
        // single '&' at the very end has nothing after it and is kept.
        if (t[i] == '&' && i + 1 < t.size()) ++i;
        out += t[i];
    }
    return out;
}

std::string withoutCr(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// A line edit's own "no limit".
constexpr int kNoLineLimit = 32767;

// The text a program sets, cut to the control's limit.
void setPlainLimited(QPlainTextEdit* e, const std::string& latin1Text) {
    QString text = toQt(withoutCr(latin1Text));
    if (auto* limited = dynamic_cast<LimitedTextEdit*>(e); limited && limited->limit() > 0) {
        int room = limited->limit();
        int keep = 0;
        // All the work is in the condition: each character is charged before keep moves past it.
        // With a limit of 4, "ab", a break and "cd" leaves 3, 2, 0 and then -1 at "c", so keep
        // ends at 3 and the break is the last thing kept.
        for (; keep < text.size() && (room -= text.at(keep) == '\n' ? 2 : 1) >= 0; ++keep) {
        }
        text.truncate(keep);
    }
    e->setPlainText(text);
}

}  // namespace

// Returns nullptr for a window that is none of these controls. A multi-line edit starts with no
// limit, so its title goes in whole; combo boxes and scroll bars do not use the title.
QWidget* MakeControlWidget(Window* window, QWidget* parent, WindowHandle self, const std::string& title) {
    if (auto* button = dynamic_cast<PushButton*>(window)) {
        auto* b = new QPushButton(toQt(title), parent);
        AdaptButton(b, self);
        (void)button;
        return b;
    }
    if (auto* edit = dynamic_cast<EditControl*>(window)) {
        if (edit->multiLine()) {
            auto* e = new LimitedTextEdit(parent);
            e->setPlainText(toQt(withoutCr(title)));
            AdaptEdit(e, self);
            return e;
        }
        auto* e = new QLineEdit(toQt(title), parent);
        AdaptLineEdit(e, self);
        return e;
    }
    if (dynamic_cast<StaticText*>(window)) return new QLabel(labelText(title), parent);
    if (dynamic_cast<GroupBox*>(window)) return new QGroupBox(toQt(title), parent);
    if (dynamic_cast<ComboBox*>(window)) {
        auto* c = new QComboBox(parent);
        AdaptComboBox(c, self);
        return c;
    }
    if (auto* bar = dynamic_cast<ScrollBarControl*>(window)) {
        WindowHandle parentHandle = HandleOfWidget(parent);
        return MakeScrollBarWidget(bar, parent, self, parentHandle);
    }
    return nullptr;
}

// Chooses by the widget's type rather than the window's class. Combo boxes and scroll bars match
// no branch, so the text has no effect on them.
void ApplyControlText(WindowImpl* impl, const std::string& text) {
    if (!impl || !impl->outer) return;
    if (auto* b = qobject_cast<QPushButton*>(impl->outer.data())) b->setText(toQt(text));
    else if (auto* e = qobject_cast<QPlainTextEdit*>(impl->outer.data())) setPlainLimited(e, text);
    else if (auto* l = qobject_cast<QLineEdit*>(impl->outer.data())) l->setText(toQt(text));
    else if (auto* label = qobject_cast<QLabel*>(impl->outer.data())) label->setText(labelText(text));
    else if (auto* group = qobject_cast<QGroupBox*>(impl->outer.data())) group->setTitle(toQt(text));
}

StaticText::StaticText() : Window(ClassNamed("Static")) {}

GroupBox::GroupBox() : Window(ClassNamed("GroupBox")) {}

ComboBox::ComboBox() : Window(ClassNamed("ComboBox")) {}

namespace {
QComboBox* comboOf(const Window* w) { return qobject_cast<QComboBox*>(OuterWidgetOf(w)); }
}  // namespace

void ComboBox::setItems(const std::vector<std::string>& items) {
    QComboBox* c = comboOf(this);
    if (!c) return;
    // Clearing and adding items moves the current index, and the blocker keeps those moves from
    // being reported as a choice. setSelection has no blocker, so a change made there is
    // signalled.
    QSignalBlocker block(c);
    c->clear();
    for (const auto& i : items) c->addItem(toQt(i));
}

std::vector<std::string> ComboBox::items() const {
    std::vector<std::string> out;
    if (QComboBox* c = comboOf(this))
        for (int i = 0; i < c->count(); ++i) out.push_back(fromQt(c->itemText(i)));
    return out;
}

int ComboBox::selection() const {
    QComboBox* c = comboOf(this);
    return c ? c->currentIndex() : -1;
}

void ComboBox::setSelection(int position) {
    if (QComboBox* c = comboOf(this)) c->setCurrentIndex(position);
}

PushButton::PushButton() : Window(ClassNamed("Button")) {}

void PushButton::click() {
    if (auto* b = qobject_cast<QPushButton*>(OuterWidgetOf(this))) b->click();
}

EditControl::EditControl(bool multiLine) : Window(ClassNamed("Edit")), m_multiLine(multiLine) {}

// A multi-line text comes back with CR LF, so its size is the one the limit is compared with.
std::string EditControl::text() const {
    if (QPlainTextEdit* e = plainOf(this)) return withCrLf(fromQt(e->toPlainText()));
    if (QLineEdit* l = lineOf(this)) return fromQt(l->text());
    return {};
}

void EditControl::setText(const std::string& latin1Text) {
    if (QPlainTextEdit* e = plainOf(this)) setPlainLimited(e, latin1Text);
    else if (QLineEdit* l = lineOf(this)) l->setText(toQt(latin1Text));
}

void EditControl::setTextLimit(int characters) {
    if (auto* e = dynamic_cast<LimitedTextEdit*>(plainOf(this))) {
        e->setLimit(characters);
        // Setting the text again runs it through the new limit and cuts its end. Text that already
        // fits is left alone, which also keeps the cursor and the undo history.
        if (characters > 0 && static_cast<int>(text().size()) > characters) setText(text());
    } else if (QLineEdit* l = lineOf(this)) {
        // A limit of zero or less means none and is stored as kNoLineLimit, which textLimit()
        // turns back into 0.
        l->setMaxLength(characters > 0 ? characters : kNoLineLimit);
    }
}

int EditControl::textLimit() const {
    if (auto* e = dynamic_cast<LimitedTextEdit*>(plainOf(this))) return e->limit();
    if (QLineEdit* l = lineOf(this)) return l->maxLength() == kNoLineLimit ? 0 : l->maxLength();
    return 0;
}

void EditControl::setSelection(int start, int end) {
    if (QPlainTextEdit* e = plainOf(this)) {
        QTextCursor c = e->textCursor();
        // The document counts its closing paragraph separator as a character; the last cursor
        // position is one less.
        int length = e->document()->characterCount() - 1;
        c.setPosition(std::clamp(start, 0, length));
        // The start becomes the anchor and the end the cursor, so an end before the start selects
        // backwards.
        c.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    } else if (QLineEdit* l = lineOf(this)) {
        l->setSelection(start, end - start);
    }
}

// Positions in a multi-line edit count a break as one, unlike text(): in "ab", a break and "cd",
// the "c" is at position 3 here but at index 4 in the string text() returns.
void EditControl::selection(int* start, int* end) const {
    int s = 0, e = 0;
    if (QPlainTextEdit* p = plainOf(this)) {
        QTextCursor c = p->textCursor();
        s = c.selectionStart();
        e = c.selectionEnd();
    } else if (QLineEdit* l = lineOf(this)) {
        // A line edit reports no selection start when nothing is selected, so the cursor position
        // stands in and start equals end.
        s = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
        e = s + static_cast<int>(l->selectedText().size());
    }
    if (start) *start = s;
    if (end) *end = e;
}

void EditControl::replaceSelection(const std::string& latin1Text) {
    if (auto* limited = dynamic_cast<LimitedTextEdit*>(plainOf(this))) {
        limited->insertPlainText(limited->fitting(toQt(withoutCr(latin1Text))));
    } else if (QPlainTextEdit* e = plainOf(this)) {
        e->insertPlainText(toQt(withoutCr(latin1Text)));
    } else if (QLineEdit* l = lineOf(this)) {
        l->insert(toQt(latin1Text));
    }
}

bool EditControl::isModified() const {
    if (QPlainTextEdit* e = plainOf(this)) return e->document()->isModified();
    if (QLineEdit* l = lineOf(this)) return l->isModified();
    return false;
}

void EditControl::setModified(bool modified) {
    if (QPlainTextEdit* e = plainOf(this)) e->document()->setModified(modified);
    else if (QLineEdit* l = lineOf(this)) l->setModified(modified);
}

// The result tells whether the command was recognised and a widget was there to take it, not
// whether the text changed.
bool EditControl::editCommand(uint32_t command) {
    QPlainTextEdit* e = plainOf(this);
    QLineEdit* l = lineOf(this);
    if (!e && !l) return false;
    switch (command) {
    case CM_EDITUNDO: e ? e->undo() : l->undo(); return true;
    case CM_EDITCUT: e ? e->cut() : l->cut(); return true;
    case CM_EDITCOPY: e ? e->copy() : l->copy(); return true;
    case CM_EDITPASTE: e ? e->paste() : l->paste(); return true;
    case CM_EDITDELETE:
        // textCursor() returns a copy, but removing through it still edits the document itself.
        if (e) e->textCursor().removeSelectedText();
        else l->del();
        return true;
    case CM_EDITCLEAR: e ? e->clear() : l->clear(); return true;
    default: return false;
    }
}

void MakePopupWidget(QWidget* outer) {
    outer->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Above the main window, as an owned pop-up was, without the main window owning the widget.
    WindowImpl* main = ImplOf(MainWindow());
    if (!main || !main->outer) return;
    QWidget* top = main->outer->window();
    // Asking for winId() makes Qt create the native windows; before that windowHandle() may be
    // null and there would be nothing to link.
    outer->winId();
    top->winId();
    if (outer->windowHandle()) outer->windowHandle()->setTransientParent(top->windowHandle());
}

}  // namespace taskora
