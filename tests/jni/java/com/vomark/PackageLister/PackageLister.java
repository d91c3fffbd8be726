package com.vomark.PackageLister;

import android.app.Activity;

// A package lister for the bridge test: answers from a fixed list of "installed" names, each
// followed by a comma, and records the calls it received.
public class PackageLister {
    public static String installed = "com.pellimor.racer,com.pellimor.glider,com.zarnel.boat,";
    public static String lastActivity = "";
    public static String lastToast = "";
    public static int lastToastLength = 0;

    public static String GetPackageList(Activity activity, String search) {
        lastActivity = activity == null ? "null" : activity.name;
        if (search.equals("none")) return null;
        StringBuilder out = new StringBuilder();
        for (String name : installed.split(",")) {
            if (name.startsWith(search)) out.append(name).append(",");
        }
        return out.toString();
    }

    public static int GetDensity(Activity activity) {
        return 420;
    }

    public static void DisplayToast(Activity activity, String text, int length) {
        lastToast = text;
        lastToastLength = length;
    }

    public static void ForceEndToast() {
        lastToast = "";
    }
}
