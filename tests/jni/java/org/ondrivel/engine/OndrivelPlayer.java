package org.ondrivel.engine;

import android.app.Activity;

// The engine's Java player class as the app provides it: it publishes the current activity.
public class OndrivelPlayer {
    public static Activity currentActivity = new Activity("test-activity");
}
