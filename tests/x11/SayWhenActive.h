#pragma once
// What the test fields print once shown: their window id, then "active" as
// soon as they have the keyboard focus (the test types only after that).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

inline void sayWhenActive(QApplication& app, QWidget& window) {
    QTimer::singleShot(0, [&] {
        std::printf("0x%llx\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
        auto active = [&] {
            if (!window.isActiveWindow()) return false;
            std::printf("active\n");
            std::fflush(stdout);
            return true;
        };
        if (!active())
            QObject::connect(&app, &QGuiApplication::focusWindowChanged, &window,
                             [active, done = false]() mutable { done = done || active(); });
    });
}
