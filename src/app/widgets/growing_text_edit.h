#pragma once

#include <QPlainTextEdit>

/// A multi-line text field whose height follows its text, from `minLines` to `maxLines` lines
/// (wrapped lines count); longer text scrolls. Tab moves the focus on instead of typing a tab.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget *parent = nullptr);

    /// Whether the field ever had the keyboard focus (and so a cursor the student placed).
    bool wasFocused() const { return m_focused; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitHeight();
    int visualLines(int width) const;
    qreal lineHeight() const;

    int m_minLines;
    int m_maxLines;
    bool m_focused = false;
    mutable qreal m_lineHeight = 0;
};
