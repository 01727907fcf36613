#pragma once

#include <QWidget>

class QLabel;

/// One option of a choice question: a rounded card with a round letter badge and the option text.
/// Selected, it is filled and outlined in the accent colour. An option that is ticked among others
/// (a multi-select question) has a square badge instead. Clicks, Space and Enter emit clicked();
/// Up and Down move the focus to the neighbouring tile (the app's focus ring shows which).
class OptionTile : public QWidget
{
    Q_OBJECT
public:
    OptionTile(const QString &label, const QString &text, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString text() const;
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isTickBox() const { return m_tickBox; }
    void setTickBox(bool tickBox);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void focusSibling(int step);

    QString m_label;
    QLabel *m_text;
    bool m_selected = false;
    bool m_tickBox = false;
    bool m_pressed = false;
};
