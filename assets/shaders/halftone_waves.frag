#version 440
// Halftone waves: a grid of round dots whose size follows slow travelling waves, ink
// on a light ground. Inputs: area size, ink and background colours, time in seconds.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float areaWidth;
    float areaHeight;
    float inkR;
    float inkG;
    float inkB;
    float backgroundR;
    float backgroundG;
    float backgroundB;
    float time;
};

void main()
{
    vec2 size = vec2(max(areaWidth, 1.0), max(areaHeight, 1.0));
    vec2 pixel = qt_TexCoord0 * size;
    float cell = 11.0;
    vec2 centre = (floor(pixel / cell) + 0.5) * cell;
    vec2 uv = centre / size;

    // Three waves crossing the area at different speeds and angles.
    float w1 = sin(uv.x * 6.0 + uv.y * 2.0 - time * 0.9);
    float w2 = sin(uv.x * 3.1 - uv.y * 4.3 + time * 0.6 + 1.3);
    float w3 = sin(length(uv - vec2(0.3, 0.8)) * 9.0 - time * 1.2);
    float wave = (w1 + w2 * 0.7 + w3 * 0.5) / 2.2;
    // Denser towards the lower right, fading out at the top.
    float weight = smoothstep(0.05, 0.95, uv.y * 0.7 + uv.x * 0.3);
    float level = clamp((wave * 0.5 + 0.5) * weight, 0.0, 1.0);

    float radius = cell * 0.5 * level;
    float d = length(pixel - centre);
    float edge = clamp(radius - d + 0.5, 0.0, 1.0);

    vec3 ink = vec3(inkR, inkG, inkB);
    vec3 background = vec3(backgroundR, backgroundG, backgroundB);
    vec3 colour = mix(background, ink, edge * (0.35 + 0.65 * level));
    fragColor = vec4(colour, 1.0) * qt_Opacity;
}
