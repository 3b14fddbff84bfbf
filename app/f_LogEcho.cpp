#include "app/f_LogEcho.h"

#include <stdexcept>
#include <string>

#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

#include "appcore/Texts.h"

namespace {

// Lines a container keeps before it is emptied.
constexpr int KContainerLimit = 1000;

void ScrollOneLineDown(QAbstractScrollArea* Area) {
    // Item views lay out new rows later; without the layout now, the step is clamped to the old range and
    // a shown view falls one line behind with every message. A hidden one is laid out when it is shown.
    auto* view = qobject_cast<QAbstractItemView*>(Area);
    if (view != nullptr && view->isVisible()) {
        view->doItemsLayout();
    }
    Area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

class TWidgetLogEcho final : public ILogEcho {
public:
    explicit TWidgetLogEcho(QWidget* Container) : FContainer(Container) {}

    void Show(const std::string& Stamp, const std::string& Message, std::int32_t Level) override {
        QWidget* const container = FContainer.data();
        if (container == nullptr) {
            return;
        }
        const QString stamp = QString::fromStdString(Stamp);
        const QString text = stamp + QLatin1Char(' ') + QString::fromStdString(Message);

        if (auto* edit = qobject_cast<QPlainTextEdit*>(container)) {
            edit->appendPlainText(text);
            const int index = edit->document()->blockCount() - 1;
            ScrollOneLineDown(edit);
            if (index >= KContainerLimit) {
                edit->clear();
            }
        } else if (auto* list = qobject_cast<QListWidget*>(container)) {
            list->addItem(text);
            const int index = list->count() - 1;
            ScrollOneLineDown(list);
            if (index >= KContainerLimit) {
                list->clear();
            }
        } else if (auto* tree = qobject_cast<QTreeWidget*>(container)) {
            if (tree->columnCount() < 2) {
                tree->setColumnCount(2);
            }
            auto* item = new QTreeWidgetItem(tree);
            item->setText(0, stamp);
            item->setText(1, QString::fromStdString(Message));
            const auto images = tree->property("ImageList").value<QList<QIcon>>();
            if (Level >= 0 && Level < images.size()) {
                item->setIcon(0, images.at(Level));
            }
            ScrollOneLineDown(tree);
            if (tree->topLevelItemCount() >= KContainerLimit) {
                tree->clear();
            }
        } else {
            throw std::runtime_error(std::string(KTextLogContainerError) +
                                     container->metaObject()->className());
        }
    }

private:
    QPointer<QWidget> FContainer; // forgotten when the control is destroyed first
};

} // namespace

std::unique_ptr<ILogEcho> WidgetLogEcho(QWidget* Container) {
    if (Container == nullptr) {
        return nullptr;
    }
    return std::make_unique<TWidgetLogEcho>(Container);
}
