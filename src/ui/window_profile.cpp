/*
 * Holds one WindowProfile, built on the first call and shared afterwards.
 */
#include "window_profile.h"

WindowProfile& TheWindowProfile() {
  static WindowProfile profile;
  return profile;
}
