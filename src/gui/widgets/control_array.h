#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <map>

namespace ui {

// Watches widgets for pointer moves and reports the index the widget was registered with.
class MouseMoveWatcher : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int)>;
    explicit MouseMoveWatcher(Handler handler, QObject* parent = nullptr)
        : QObject(parent), handler_(std::move(handler)) {}
    void watch(QWidget* widget, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    std::map<QObject*, int> indexes_;
};

// Controls that share one handler which receives the member's index, like cmd(0) ... cmd(6).
template <class Widget>
class ControlArray {
public:
    void add(int index, Widget* widget) { members_[index] = widget; }
    Widget* operator[](int index) const { return members_.at(index); }
    bool contains(int index) const { return members_.count(index) > 0; }
    const std::map<int, Widget*>& members() const { return members_; }

    template <class Signal, class Handler>
    void connect_each(Signal signal, QObject* context, Handler handler) {
        for (auto [index, widget] : members_) {
            QObject::connect(widget, signal, context, [handler, index = index] { handler(index); });
        }
    }

    // Calls `handler(index)` when a member becomes selected or ticked, whatever did it: the
    // mouse, the keyboard, assistive technology or the program.
    template <class Handler>
    void on_checked(QObject* context, Handler handler) {
        for (auto [index, widget] : members_) {
            QObject::connect(widget, &Widget::toggled, context, [handler, index = index](bool on) {
                if (on) {
                    handler(index);
                }
            });
        }
    }

    template <class Fn>
    void for_each(Fn fn) const {
        for (auto [index, widget] : members_) {
            fn(index, widget);
        }
    }

private:
    std::map<int, Widget*> members_;
};

}  // namespace ui
