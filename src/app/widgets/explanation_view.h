#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

/// An explanation (解析) under an answer: a "解析" heading over the text on a pale panel. Longer than
/// two lines at the width it gets, it shows two lines and "展开解析"; expanded, "收起解析" folds it.
class ExplanationView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCollapsedLines = 2;

    explicit ExplanationView(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    /// The text takes more than kCollapsedLines at the current width.
    bool isLong() const { return m_long; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QString m_text;
    bool m_long = false;
    bool m_expanded = false;
    int m_laidWidth = -1;
    QLabel *m_body;
    QPushButton *m_toggle;
};
