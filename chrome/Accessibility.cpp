#include "chrome/Accessibility.h"

#include <QWidget>

namespace {

// A borderless form made of a plain widget is a window for a screen reader, not a filler.
QAccessibleInterface* DescribeForm(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && className == QLatin1String("QWidget") && widget->isWindow() && !widget->inherits("QDialog"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// Installs factory once, however often a control is made: an installed factory is taken out first.
void InstallOnce(QAccessible::InterfaceFactory factory) {
    QAccessible::removeFactory(factory);
    QAccessible::installFactory(factory);
}

} // namespace

void InstallChromeAccessibility(QAccessible::InterfaceFactory describe) {
    InstallOnce(DescribeForm);
    InstallOnce(describe);
}

QString TPictureButtonAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name)
        return widget()->accessibleName().isEmpty() ? Caption() : widget()->accessibleName();
    if (kind == QAccessible::Description && widget()->accessibleDescription().isEmpty())
        return widget()->toolTip();
    return QAccessibleWidget::text(kind);
}

QStringList TPictureButtonAccessible::actionNames() const {
    if (role() != QAccessible::Button)
        return QAccessibleWidget::actionNames();
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void TPictureButtonAccessible::doAction(const QString& action) {
    if (action != pressAction() || role() != QAccessible::Button) {
        QAccessibleWidget::doAction(action);
        return;
    }
    Press();
}
