#pragma once

// Whether every label and button of a window shows its text whole: the
// text's bounding rectangle in the widget's own font (word wrap honoured)
// against the rectangle the widget draws its text into.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

namespace ratedesk::test {

// "name "text" (family 9pt): needs W x H, has W x H"
inline std::string textCut(const QWidget& widget, const QString& text, QSize needs, QSize has) {
    const QFontInfo font(widget.font());
    return widget.objectName().toStdString() + " \"" + text.toStdString() + "\" (" +
           font.family().toStdString() + " " + std::to_string(font.pointSize()) + "pt): needs " +
           std::to_string(needs.width()) + " x " + std::to_string(needs.height()) + ", has " +
           std::to_string(has.width()) + " x " + std::to_string(has.height());
}

// The room a label's text has and the size its text takes.
inline std::pair<QSize, QSize> labelText(const QLabel& label) {
    const int margin = label.margin();
    const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const QString text = label.text();
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (label.wordWrap()) document.setTextWidth(room.width());
        const QSizeF size(label.wordWrap() ? document.size().width() : document.idealWidth(),
                          document.size().height());
        return {room.size(), QSize(static_cast<int>(std::ceil(size.width())),
                                   static_cast<int>(std::ceil(size.height())))};
    }
    const int flags =
        static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needs = label.fontMetrics().boundingRect(room, flags, text);
    return {room.size(), needs.size()};
}

// The same of a button: the style's rectangle for its label, and the text
// beside the icon.
inline std::pair<QSize, QSize> buttonText(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button) != nullptr)
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(&button) != nullptr)
        contents = QStyle::SE_RadioButtonContents;
    else if (const auto* push = qobject_cast<const QPushButton*>(&button);
             push != nullptr && push->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const bool ownContents = qobject_cast<const QPushButton*>(&button) != nullptr ||
                             contents != QStyle::SE_PushButtonContents;
    const QRect room = ownContents ? button.style()->subElementRect(contents, &option, &button)
                                   : button.contentsRect();
    const QFontMetrics metrics = button.fontMetrics();
    QSize needs(metrics.horizontalAdvance(QString(button.text()).remove(QLatin1Char('&'))),
                metrics.height());
    if (!button.icon().isNull() && contents == QStyle::SE_PushButtonContents) {
        needs.rwidth() += button.iconSize().width() + 4;
        needs.setHeight(std::max(needs.height(), button.iconSize().height()));
    }
    return {room.size(), needs};
}

// Each label and button shown in window whose text does not fit, said as
// textCut says it; none when every text shows whole.
inline std::vector<std::string> cutTexts(const QWidget& window) {
    std::vector<std::string> cut;
    const auto check = [&](const QWidget& widget, const QString& text,
                           std::pair<QSize, QSize> roomAndNeeds) {
        const auto [room, needs] = roomAndNeeds;
        if (needs.width() > room.width() || needs.height() > room.height())
            cut.push_back(textCut(widget, text, needs, room));
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty()) check(*label, label->text(), labelText(*label));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (!button->text().isEmpty()) check(*button, button->text(), buttonText(*button));
        }
    }
    return cut;
}

}  // namespace ratedesk::test
