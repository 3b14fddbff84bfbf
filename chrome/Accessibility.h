// What a screen reader (AT-SPI on Linux) is told about the chrome's controls. Each control describes
// itself beside its own code and registers that description here when made; this unit knows no control.
// A borderless form made of a plain widget is a window.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

// Registers describe, and the description of borderless forms, with Qt's accessibility; idempotent.
void InstallChromeAccessibility(QAccessible::InterfaceFactory describe);

// A picture that is pressed: a push button named after its caption, whose default action presses it.
// The role is asked each time: a control may be described before the window makes it a button, and a
// subclass may say it is no button (then it offers no press).
class TPictureButtonAccessible : public QAccessibleWidget {
public:
    explicit TPictureButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

protected:
    // The name when the window gave the control none.
    virtual QString Caption() const = 0;
    virtual void Press() const = 0;
};
