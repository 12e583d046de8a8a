#pragma once

// What the window buttons and drag strips need of the window-management facility.
class OrvexWindowFacility {
public:
    virtual ~OrvexWindowFacility() = default;
    virtual void close() = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMaximized() const = 0;
    virtual void startDragging() = 0;
};
