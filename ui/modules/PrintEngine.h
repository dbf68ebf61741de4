#pragma once

#include <QtPlugin>
#include <functional>

class QDialog;
class QPlainTextEdit;
class QWidget;

namespace lomtrak::ui {

// The contract between the program and its print module (print/, a Qt plug-in loaded by the
// first "Tisk"), which holds Qt Print Support, so that a start does not map it. Only this
// header is shared; the module does not link lomtrak_ui.
class PrintEngine {
public:
    virtual ~PrintEngine() = default;
    // Asks for a printer with the print dialog, which `run` shows (the program's dialogs), and
    // prints the text view's document on it when the user accepts.
    virtual void Print(QPlainTextEdit* text, QWidget* parent,
                       const std::function<int(QDialog* dialog)>& run) = 0;
};

}  // namespace lomtrak::ui

#define LOMTRAK_PRINT_ENGINE_IID "com.example.lomtrak.PrintEngine/1"
Q_DECLARE_INTERFACE(lomtrak::ui::PrintEngine, LOMTRAK_PRINT_ENGINE_IID)
