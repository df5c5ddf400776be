/*
 * Gives event handlers one polymorphic sender type, deletable through its base.
 */
#pragma once

#include <functional>

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
