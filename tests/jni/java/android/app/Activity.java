package android.app;

// Stands in for the Android activity class so that the bridge's signatures match a phone's.
public class Activity {
    public final String name;

    public Activity(String name) {
        this.name = name;
    }
}
