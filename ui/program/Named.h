#pragma once

#include <QString>

namespace lomtrak::ui {

// Gives a widget, action or menu its objectName (the name of its control) and returns it, so
// a control is made and named in one expression.
template <class Object>
Object* Named(Object* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

}  // namespace lomtrak::ui
