#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>
#include <source_location>

namespace lomtrak::ui::test {

// The control of type T whose objectName is `name`, anywhere inside `window`. Tests reach a
// window's controls by the names the window gives them, not through its members. A name that
// is missing or taken twice fails the test at the caller's line and ends the run: every later
// step would only dereference nothing.
template <class T>
T* Control(const QObject& window, const char* name,
           const std::source_location where = std::source_location::current()) {
    const QList<T*> found = window.findChildren<T*>(QString::fromLatin1(name));
    if (found.size() == 1) return found.front();
    const QByteArray problem = QByteArray(found.isEmpty() ? "no " : "more than one ") +
                               T::staticMetaObject.className() + " named \"" + name + "\" in " +
                               window.objectName().toUtf8();
    QTest::qFail(problem.constData(), where.file_name(), static_cast<int>(where.line()));
    qFatal("%s", problem.constData());
}

}  // namespace lomtrak::ui::test
