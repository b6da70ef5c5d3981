#pragma once
// Makes permission bits count for the calling thread even when the tests run as root:
// for the life of the object CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH are dropped from
// the thread's effective capabilities (and raised again afterwards). For an ordinary
// user, who holds neither, it changes nothing.
namespace folvex::test {

class PermissionBitsApply {
 public:
  PermissionBitsApply();
  ~PermissionBitsApply();
  PermissionBitsApply(const PermissionBitsApply&) = delete;
  PermissionBitsApply& operator=(const PermissionBitsApply&) = delete;

 private:
  unsigned savedEffective_ = 0;
  bool dropped_ = false;
};

}  // namespace folvex::test
