import static org.junit.jupiter.api.Assertions.*;

import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KorvoDngBitmap;
import com.tav.halvern.gallery.decoder.KorvoCodecInterface;
import com.tav.halvern.gallery.decoder.regiondecoder.KorvoCodecRegionDecoder;
import java.io.File;
import java.lang.reflect.Array;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Path;
import java.util.Map;
import java.util.jar.JarFile;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class LinkageTest extends Fixture {
    static Stream<Method> nativeMethods() {
        return Stream
            .of(KorvoBitmapFactory.class, KorvoBitmapRegionDecoderNative.class, KorvoDngBitmap.class,
                KorvoCodecInterface.class, KorvoCodecRegionDecoder.class)
            .flatMap(type -> Stream.of(type.getDeclaredMethods()))
            .filter(method -> Modifier.isNative(method.getModifiers()));
    }

    @Test
    void theDeclaredMethodsAreTheExportedOnes() throws Exception {
        Process nm = new ProcessBuilder(
            "nm", "-D", "--defined-only", "--format=just-symbols", System.getProperty("korvo.library"))
                         .start();
        var exported = nm.inputReader().lines().filter(name -> name.startsWith("Java_"));
        var declared = nativeMethods().map(method
            -> ("Java." + method.getDeclaringClass().getName() + "." + method.getName()).replace('.', '_'));
        assertEquals(declared.sorted().toList(), exported.sorted().toList());
    }

    @Test
    void everyMethodAnswersNullsAndZeros() throws Exception {
        Map<String, Integer> nonzeroAnswers =
            Map.of("DecodeCancel|RegionMapCancel", 6, "GetMidpoint|DestroyMidpointInfo", 1,
                "CompareJPEG|nativeDoDecodeRegion(PNG)?(Ex)?|nativeGetPNG.*|.*JNI", -1);
        for (Method method : nativeMethods().toList()) {
            Object[] zeros = Stream.of(method.getParameterTypes())
                                 .map(type -> Array.get(Array.newInstance(type, 1), 0))
                                 .toArray();
            int expected = nonzeroAnswers.keySet()
                               .stream()
                               .filter(method.getName()::matches)
                               .mapToInt(nonzeroAnswers::get)
                               .sum();
            Object answer = method.invoke(null, zeros);
            assertEquals(expected, answer == null ? 0 : ((Number) answer).doubleValue(), method.getName());
        }
    }

    @Test
    void theJarHoldsNoStandIns() throws Exception {
        File file =
            new File(KorvoBitmapFactory.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        try (JarFile jar = new JarFile(file)) {
            assertTrue(jar.stream().allMatch(entry -> entry.getName().matches("(com|META-INF)/.*")));
        }
    }

    @Test
    void theExampleMakesAnUprightThumbnail(@TempDir Path folder) throws Exception {
        String thumbnail = folder.resolve("thumbnail.jpg").toString();
        Thumbnail.main(new String[] {path("turned6.jpg"), thumbnail, "32"});
        var found = options(RGBA, 1);
        assertEquals(1, KorvoBitmapFactory.GetImageInfoFromFile(thumbnail, found));
        assertSize(38, 51, found.mWidth, found.mHeight);
    }

    @Test
    void theExampleAnswersMisuseWithItsUsage(@TempDir Path folder) {
        String out = folder.resolve("thumbnail.jpg").toString();
        assertEquals(0, Thumbnail.run(new String[] {"--help"}));
        for (String[] misuse : new String[][] {{}, {path("turned6.jpg"), out},
                 {path("turned6.jpg"), out, "x"}, {path("turned6.jpg"), out, "0"}})
            assertEquals(2, Thumbnail.run(misuse), String.join(" ", misuse));
        assertEquals(1, Thumbnail.run(new String[] {folder.resolve("missing.jpg").toString(), out, "8"}));
        assertFalse(new File(out).exists());
    }
}
