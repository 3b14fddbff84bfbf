/*
 * Presents the progress panel to screen readers as a progress bar whose value runs from 0 to 100
 * percent. The constructor registers a factory that wraps only TProgressPanel widgets in that
 * accessible description. SetValue stores a changed value and sends a value-change event so that
 * readers announce it.
 */
#include "chrome/ProgressPanel.h"

#include "chrome/Accessibility.h"

#include <QAccessibleValueInterface>

namespace {

// For a screen reader the panel is a progress bar with its value in percent.
class TProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TProgressAccessible(TProgressPanel* panel)
        : QAccessibleWidget(panel, QAccessible::ProgressBar) {}

    // Returning this for the value interface lets readers query the numeric value, not just the
    // widget.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return QStringLiteral("%1%").arg(Panel()->Value());
        return QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override { return Panel()->Value(); }
    void setCurrentValue(const QVariant&) override {} // shown, not set, by the user
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    TProgressPanel* Panel() const { return static_cast<TProgressPanel*>(widget()); }
};

QAccessibleInterface* DescribeProgressPanel(const QString& className, QObject* object) {
    auto* panel = qobject_cast<TProgressPanel*>(object);
    // Because the exact class name is also required, a subclass gets no wrapper from this factory.
    if (panel && className == QLatin1String("TProgressPanel"))
        return new TProgressAccessible(panel);
    return nullptr;
}

} // namespace

TProgressPanel::TProgressPanel(QWidget* parent) : QFrame(parent) {
    InstallChromeAccessibility(DescribeProgressPanel);
}

void TProgressPanel::SetValue(int value) {
    // An unchanged value sends no event, so readers do not repeat an announcement.
    if (value == FValue)
        return;
    FValue = value;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}
