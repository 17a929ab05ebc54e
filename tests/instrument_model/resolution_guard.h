#pragma once

#include "model/scale_converter.h"

// Sets the instrument picture size for one test and puts the previous one back.
class ResolutionGuard {
public:
    explicit ResolutionGuard(QSizeF size) : _saved(client::ScaleConverter::deviceResolution())
    {
        client::ScaleConverter::setDeviceResolution(size);
    }
    ~ResolutionGuard() { client::ScaleConverter::setDeviceResolution(_saved); }
    ResolutionGuard(const ResolutionGuard&) = delete;
    ResolutionGuard& operator=(const ResolutionGuard&) = delete;

private:
    QSizeF _saved;
};
