// The log writer's echo into a Qt display control (ILogEcho): the program attaches none, but a control of one
// of three kinds can follow the log.
//   QPlainTextEdit  the text as a new last line; cleared when that line's index reaches 1000
//   QListWidget     the text as a new last item; cleared when that item's index reaches 1000
//   QTreeWidget     a new item, column 0 the date and time, column 1 the message; all items removed when the
//                   count reaches 1000. When the widget carries a dynamic property "ImageList" holding a
//                   QList<QIcon> with more than Level entries, the item shows the icon at index Level.
// Each of them is then scrolled one line down. Any other widget makes every Write raise
// "日志容器类型不支持:" and its class name. A control destroyed before the log writer is no longer shown to.
#pragma once

#include <memory>

#include "appcore/f_Logger.h"

class QWidget;

// The echo into Container; none (a null pointer) for no container.
std::unique_ptr<ILogEcho> WidgetLogEcho(QWidget* Container);
